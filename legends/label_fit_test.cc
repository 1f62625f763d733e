#include "legends/label_fit.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

namespace tq780::legends {
namespace {

TEST(DisplayText, AmpersandsShowAsOnTheKeyButtons) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cash && Carry", "Cash & Carry"},
      {"&&", "&"},
      {"&Total", "Total"},
      {"A&B", "AB"},
      {"Tab&", "Tab&"},
      {"&&&&", "&&"},
      {"plain", "plain"},
  };
  for (const auto& [label, shown] : cases) {
    EXPECT_EQ(DisplayText(QString::fromUtf8(label)), QString::fromUtf8(shown)) << label;
  }
}

class LabelFit : public testing::Test {
 protected:
  // A device of 1200 dots per inch, as the PDF files are drawn at.
  LabelFit() : device_(10, 10, QImage::Format_RGB32) {
    device_.setDotsPerMeterX(47244);
    device_.setDotsPerMeterY(47244);
    face_.setHintingPreference(QFont::PreferNoHinting);
  }
  double Width(const QString& text, const QFont& font) {
    return QFontMetricsF(font, &device_).horizontalAdvance(text);
  }
  QImage device_;
  QFont face_{QStringLiteral("Sans Serif")};
};

TEST_F(LabelFit, WrapsOnlyAtBlanksAndLineBreaks) {
  face_.setPointSizeF(10);
  const double narrow = Width(QStringLiteral("Amount"), face_);
  EXPECT_EQ(WrapOnBlanks(QStringLiteral("Amount  Due\tNow"), face_, narrow, &device_),
            QStringList({"Amount", "Due", "Now"}));
  // Two words that fit together share a line; a line break in the label is kept.
  EXPECT_EQ(WrapOnBlanks(QStringLiteral("A B\nC"), face_, narrow, &device_),
            QStringList({"A B", "C"}));
  // A word wider than the line is not broken.
  EXPECT_EQ(WrapOnBlanks(QStringLiteral("Subtotal"), face_, narrow / 3, &device_),
            QStringList({"Subtotal"}));
  EXPECT_TRUE(WrapOnBlanks(QStringLiteral("  \n "), face_, narrow, &device_).isEmpty());
}

TEST_F(LabelFit, ShrinksUntilEveryWordFitsAndNoFurther) {
  // About 14 mm square at 1200 dpi.
  const QSizeF box(660, 660);
  struct Case {
    const char* label;
    bool shrinks;
  };
  const Case cases[] = {
      {"5", false},    {"Total Amount Due Including Tax", true}, {"Supercalifragilistic", true},
      {"小計", false}, {"確認確認確認確認確認確認", true},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.label);
    const FittedLabel fitted = FitLabel(text, face_, 12, box, &device_);
    const QFontMetricsF metrics(fitted.font, &device_);
    double widest = 0;
    for (const QString& line : fitted.lines) widest = std::max(widest, Width(line, fitted.font));
    EXPECT_LE(widest, box.width()) << c.label;
    EXPECT_LE((fitted.lines.size() - 1) * fitted.line_spacing + metrics.height(), box.height())
        << c.label;
    // Every word is there, in order.
    EXPECT_EQ(fitted.lines.join(QLatin1Char(' ')), text) << c.label;
    if (c.shrinks) {
      EXPECT_LT(fitted.font.pointSizeF(), 12) << c.label;
      // A little larger would no longer fit: the size is not given away.
      QFont larger = fitted.font;
      larger.setPointSizeF(fitted.font.pointSizeF() + 0.1);
      const FittedLabel again = FitLabel(text, larger, larger.pointSizeF(), box, &device_);
      EXPECT_LT(again.font.pointSizeF(), larger.pointSizeF()) << c.label;
    } else {
      EXPECT_DOUBLE_EQ(fitted.font.pointSizeF(), 12) << c.label;
    }
  }
}

}  // namespace
}  // namespace tq780::legends
