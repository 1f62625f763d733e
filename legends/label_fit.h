// A key's label set to fit its piece of paper: wrapped on its blanks and shrunk until every
// line fits, so that nothing is ever cut off.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace tq780::legends {

// The label as the key button shows it: "&&" is one "&", and a single "&" only marks the
// next letter as the button's access key, so it is not printed.
QString DisplayText(const QString& label);

// The lines of `text` at `font`, broken only at blanks and at the label's own line breaks.
// A word wider than `width` stands alone on its line.
QStringList WrapOnBlanks(const QString& text, const QFont& font, double width,
                         QPaintDevice* device);

struct FittedLabel {
  QFont font;
  QStringList lines;
  double line_spacing = 0;  // device units
};

// The largest size up to `max_points` at which the wrapped lines fit in `box` (device
// units of `device`).
FittedLabel FitLabel(const QString& text, const QFont& face, double max_points, const QSizeF& box,
                     QPaintDevice* device);

}  // namespace tq780::legends
