/*
 * Breaks a label into lines and finds the point size at which they fit a box. FitLabel tries sizes
 * through Wrapped, which gets the lines from WrapLines and measures them with the same font and
 * device, so each trial size wraps afresh. DisplayText stands apart: FitLabel does not call it, so
 * ampersands still in its text are measured and returned as they are.
 */
#include "legends/label_fit.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>

namespace tq780::legends {

namespace {

struct Measure {
  double widest = 0;
  double height = 0;
  QStringList lines;
  double line_spacing = 0;
};

Measure Wrapped(const QString& text, const QFont& font, double width, QPaintDevice* device) {
  Measure m;
  const QFontMetricsF metrics(font, device);
  m.lines = WrapLines(text, font, width, device);
  for (const QString& line : m.lines)
    m.widest = std::max(m.widest, metrics.horizontalAdvance(line));
  m.line_spacing = metrics.lineSpacing();
  // Spacing counts only between lines: three lines take two spacings plus one font height.
  m.height = m.lines.isEmpty() ? 0 : (m.lines.size() - 1) * m.line_spacing + metrics.height();
  return m;
}

}  // namespace

QString DisplayText(const QString& label) {
  QString shown;
  shown.reserve(label.size());
  for (qsizetype i = 0; i < label.size(); ++i) {
    // The character after an ampersand is taken whatever it is, so "&&" gives "&" and "A&B" gives
    // "AB". An ampersand at the very end marks nothing and stays.
    if (label[i] == QLatin1Char('&') && i + 1 < label.size()) ++i;
    shown.append(label[i]);
  }
  return shown;
}

QStringList WrapLines(const QString& text, const QFont& font, double width, QPaintDevice* device) {
  static const QRegularExpression kBlanks(QStringLiteral("[ \\t]+"));
  QStringList lines;
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QString paragraph : normalised.split(QLatin1Char('\n'))) {
    paragraph = paragraph.replace(kBlanks, QStringLiteral(" ")).trimmed();
    // Blank paragraphs leave no empty line, so a label of blanks alone gives no lines and measures
    // zero by zero.
    if (paragraph.isEmpty()) continue;
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // Qt counts the blank at a break as part of the line before it; trimming keeps it out of the
      // measured width.
      const QString part = paragraph.mid(line.textStart(), line.textLength()).trimmed();
      if (!part.isEmpty()) lines.append(part);
    }
    layout.endLayout();
  }
  return lines;
}

FittedLabel FitLabel(const QString& text, const QFont& face, double max_points, const QSizeF& box,
                     QPaintDevice* device) {
  QFont font = face;
  auto fits = [&](double points, Measure* out) {
    font.setPointSizeF(points);
    *out = Wrapped(text, font, box.width(), device);
    // The width needs its own check, as WrapLines leaves a word wider than the box whole.
    return out->widest <= box.width() && out->height <= box.height();
  };
  Measure best;
  // With `max_points` at 4, both ends are 4: the label is not enlarged to the minimum.
  double low = std::min(kMinimumPoints, max_points), high = max_points;
  bool clipped = false;
  if (fits(high, &best)) {
    low = high;
  } else if (!fits(low, &best)) {
    clipped = true;  // at the smallest size, as it is
  } else {
    // Halving the range until it is finer than a hundredth of a point; `low` always fits.
    while (high - low > 0.01) {
      // From 5 to 12 points this takes ten halvings, 7 / 1024 being the first step below 0.01.
      const double middle = (low + high) / 2;
      Measure m;
      if (fits(middle, &m)) {
        low = middle;
        best = m;
      } else {
        high = middle;
      }
    }
  }
  // The last trial may have left `font` at a size that did not fit; `low` is the size `best` was
  // measured at.
  font.setPointSizeF(low);
  return FittedLabel{font, best.lines, best.line_spacing, clipped};
}

}  // namespace tq780::legends
