/*
 * Finds the largest font size, from the given one down to 6 points, at which a label fits its key
 * whole. If none does, the label is broken into lines at 6 points and cut with ellipses, and the
 * result reports whether text was lost.
 */
#include "tool/key_label_fit.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace tq780::tool {

namespace {

constexpr qreal kSmallestPoints = 6.0;
constexpr qreal kPointStep = 0.5;
const QString kEllipsis = QStringLiteral("\u2026");

// Wrapping cannot narrow a single long word, so the width is checked as well as the height.
bool Fits(const QFontMetrics& metrics, const QRect& area, int flags, const QString& text) {
  const QRect needed = metrics.boundingRect(area, flags, text);
  return needed.width() <= area.width() && needed.height() <= area.height();
}

// Greedy lines of whole words, each cut with an ellipsis when a word alone is too wide; the
// lines past the area's height are left out, the last one kept ending in an ellipsis.
QString ShortenedLines(const QString& label, const QFontMetrics& metrics, const QRect& area,
                       bool* whole) {
  QStringList lines;
  for (const QString& paragraph : label.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      // A line's first word is taken even if too wide; it is cut further down.
      if (line.isEmpty() || metrics.horizontalAdvance(longer) <= area.width()) {
        line = longer;
      } else {
        lines << line;
        line = word;
      }
    }
    lines << line;
  }
  *whole = true;
  for (QString& line : lines) {
    const QString cut = metrics.elidedText(line, Qt::ElideRight, area.width());
    if (cut != line) *whole = false;
    line = cut;
  }
  // At 30 pixels high and 12 a line, two lines fit. At least one is kept, and the inner limit
  // prevents division by zero.
  const int room = std::max(1, area.height() / std::max(1, metrics.lineSpacing()));
  if (lines.size() > room) {
    *whole = false;
    lines = lines.mid(0, room);
    QString& last = lines.last();
    if (!last.endsWith(kEllipsis)) {
      // Leaves space for the ellipsis, because a short line comes back unchanged and gets one
      // appended.
      last = metrics.elidedText(last, Qt::ElideRight,
                                area.width() - metrics.horizontalAdvance(kEllipsis));
      if (!last.endsWith(kEllipsis)) last += kEllipsis;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

FittedLabel FitLabel(const QString& label, const QFont& font, const QRect& area, int flags) {
  FittedLabel fitted{font, label, true};
  if (label.isEmpty() || area.isEmpty()) return fitted;
  const qreal largest = font.pointSizeF() > 0 ? font.pointSizeF() : kSmallestPoints;
  // A 9-point font is tried at 9, 8.5 and so on to 6.
  for (qreal points = largest; points >= kSmallestPoints; points -= kPointStep) {
    fitted.font.setPointSizeF(points);
    if (Fits(QFontMetrics(fitted.font), area, flags, label)) return fitted;
  }
  fitted.font.setPointSizeF(kSmallestPoints);
  // "&&" is one "&" on the key: shortened as it shows.
  QString shown = label;
  if (flags & Qt::TextShowMnemonic) shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
  fitted.text = ShortenedLines(shown, QFontMetrics(fitted.font), area, &fitted.whole);
  // Doubled only after cutting, so that no cut can split a pair.
  if (flags & Qt::TextShowMnemonic) fitted.text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return fitted;
}

}  // namespace tq780::tool
