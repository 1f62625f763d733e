#include "legends/label_fit.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>

namespace tq780::legends {

namespace {

constexpr double kSmallestPoints = 0.05;

struct Measure {
  double widest = 0;
  double height = 0;
  QStringList lines;
  double line_spacing = 0;
};

Measure Wrapped(const QString& text, const QFont& font, double width, QPaintDevice* device) {
  Measure m;
  const QFontMetricsF metrics(font, device);
  m.lines = WrapOnBlanks(text, font, width, device);
  for (const QString& line : m.lines)
    m.widest = std::max(m.widest, metrics.horizontalAdvance(line));
  m.line_spacing = metrics.lineSpacing();
  m.height = m.lines.isEmpty() ? 0 : (m.lines.size() - 1) * m.line_spacing + metrics.height();
  return m;
}

}  // namespace

QString DisplayText(const QString& label) {
  QString shown;
  shown.reserve(label.size());
  for (qsizetype i = 0; i < label.size(); ++i) {
    if (label[i] == QLatin1Char('&') && i + 1 < label.size()) ++i;
    shown.append(label[i]);
  }
  return shown;
}

QStringList WrapOnBlanks(const QString& text, const QFont& font, double width,
                         QPaintDevice* device) {
  const QFontMetricsF metrics(font, device);
  static const QRegularExpression kBlanks(QStringLiteral("[ \\t]+"));
  QStringList lines;
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(kBlanks, Qt::SkipEmptyParts)) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
        line = longer;
      } else {
        lines.append(line);
        line = word;
      }
    }
    if (!line.isEmpty()) lines.append(line);
  }
  return lines;
}

FittedLabel FitLabel(const QString& text, const QFont& face, double max_points, const QSizeF& box,
                     QPaintDevice* device) {
  QFont font = face;
  auto fits = [&](double points, Measure* out) {
    font.setPointSizeF(points);
    *out = Wrapped(text, font, box.width(), device);
    return out->widest <= box.width() && out->height <= box.height();
  };
  Measure best;
  double low = kSmallestPoints, high = max_points;
  if (fits(high, &best)) {
    low = high;
  } else {
    // Halving the range until it is finer than a hundredth of a point; `low` always fits.
    fits(low, &best);
    while (high - low > 0.01) {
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
  font.setPointSizeF(low);
  return FittedLabel{font, best.lines, best.line_spacing};
}

}  // namespace tq780::legends
