// A key's label set to fit its piece of paper: wrapped where the text may break and shrunk
// until every line fits. Below a size nobody can read it is not shrunk further: it is
// printed at that size and cut off at the piece's edge, and the caller says so.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace tq780::legends {

// The smallest size a label is printed at.
inline constexpr double kMinimumPoints = 5.0;

// The label as the key button shows it: "&&" is one "&", and a single "&" only marks the
// next letter as the button's access key, so it is not printed.
QString DisplayText(const QString& label);

// The lines of `text` at `font`, broken by Qt's line breaking (the Unicode rules: at blanks,
// after hyphens, and between Chinese characters) and at the label's own line breaks; runs
// of blanks count as one. A word wider than `width` stands alone on its line.
QStringList WrapLines(const QString& text, const QFont& font, double width, QPaintDevice* device);

struct FittedLabel {
  QFont font;
  QStringList lines;
  double line_spacing = 0;  // device units
  // Even kMinimumPoints does not fit: the lines are at that size and reach past `box`.
  bool clipped = false;
};

// The largest size up to `max_points`, and not below kMinimumPoints, at which the wrapped
// lines fit in `box` (device units of `device`).
FittedLabel FitLabel(const QString& text, const QFont& face, double max_points, const QSizeF& box,
                     QPaintDevice* device);

}  // namespace tq780::legends
