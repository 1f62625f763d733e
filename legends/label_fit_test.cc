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

TEST_F(LabelFit, WrapsWhereTheTextMayBreak) {
  face_.setPointSizeF(10);
  const double narrow = Width(QStringLiteral("Amount"), face_);
  EXPECT_EQ(WrapLines(QStringLiteral("Amount  Due\tNow"), face_, narrow, &device_),
            QStringList({"Amount", "Due", "Now"}));
  // Two words that fit together share a line; a line break in the label is kept.
  EXPECT_EQ(WrapLines(QStringLiteral("A B\nC"), face_, narrow, &device_),
            QStringList({"A B", "C"}));
  // A word wider than the line is not broken.
  EXPECT_EQ(WrapLines(QStringLiteral("Subtotal"), face_, narrow / 3, &device_),
            QStringList({"Subtotal"}));
  EXPECT_TRUE(WrapLines(QStringLiteral("  \n "), face_, narrow, &device_).isEmpty());
  // Chinese has no blanks: it may break between any two characters.
  const QString chinese = QString::fromUtf8("確認確認確認確認確認");
  const double four = Width(chinese.left(4), face_) * 1.05;
  const QStringList lines = WrapLines(chinese, face_, four, &device_);
  EXPECT_EQ(lines, QStringList({QString::fromUtf8("確認確認"), QString::fromUtf8("確認確認"),
                                QString::fromUtf8("確認")}));
}

TEST_F(LabelFit, ShrinksUntilEveryWordFitsAndNoFurther) {
  // About 14 mm square at 1200 dpi.
  const QSizeF box(660, 660);
  struct Case {
    const char* label;
    bool shrinks;
  };
  const Case cases[] = {
      {"5", false},    {"Total Amount Due Including Tax", true}, {"Supercalifragi", true},
      {"小計", false}, {"確認確認確認確認確認確認", true},       {"確認確認確認確認確認", true},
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
    EXPECT_FALSE(fitted.clipped) << c.label;
    EXPECT_GE(fitted.font.pointSizeF(), kMinimumPoints) << c.label;
    // Every character is there, in order (Chinese lines join without blanks).
    QString joined = fitted.lines.join(QString()), whole = text;
    EXPECT_EQ(joined.remove(QLatin1Char(' ')), whole.remove(QLatin1Char(' '))) << c.label;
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

TEST_F(LabelFit, BelowTheSmallestSizeItIsNotShrunkButCutOff) {
  const QSizeF box(660, 660);  // about 14 mm square at 1200 dpi
  for (const char* label : {"WWWWWWWWWWWWWWWWWWWWW", "Supercalifragilisticexpialidocious"}) {
    const FittedLabel fitted = FitLabel(QString::fromUtf8(label), face_, 12, box, &device_);
    EXPECT_TRUE(fitted.clipped) << label;
    EXPECT_DOUBLE_EQ(fitted.font.pointSizeF(), kMinimumPoints) << label;
    ASSERT_EQ(fitted.lines.size(), 1) << label;
    EXPECT_GT(Width(fitted.lines[0], fitted.font), box.width()) << label;
  }
  // Ten Chinese characters break into lines instead of shrinking to one unreadable line.
  const FittedLabel chinese =
      FitLabel(QString::fromUtf8("確認確認確認確認確認"), face_, 12, box, &device_);
  EXPECT_FALSE(chinese.clipped);
  EXPECT_GT(chinese.lines.size(), 1);
  EXPECT_GT(chinese.font.pointSizeF(), 6.0);
}

}  // namespace
}  // namespace tq780::legends
