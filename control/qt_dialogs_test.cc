// The About box, the property page and the drawing inside a Qt application.
#include "control/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "control/abi_test_host.h"

namespace tq780::control {
namespace {

// Closes the next modal dialog once it is up, and notes its caption.
const QString& CloseNextModal() {
  // Every call returns this same string, so a reference from an earlier call is cleared and
  // rewritten by the next one. Check a caption before calling again.
  static QString caption;
  caption.clear();
  // The timer fires only once an event loop runs, and here that is the one inside the dialog's
  // exec(). The call must therefore come before the one that opens the dialog, which blocks until
  // it is closed.
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      caption = w->windowTitle();
      if (auto* d = qobject_cast<QDialog*>(w)) d->accept();
    }
  });
  return caption;
}

TEST(DialogUnitsTest, ConvertsWithTheFontsBaseUnits) {
  const DialogUnits du{6, 13};  // the classic 8-point dialog font
  // Across: (260 * 6 + 2) / 4 = 390. Down: (55 * 13 + 4) / 8 = 89. Width and height are converted
  // on their own, not as differences of converted edges.
  EXPECT_EQ(du.ToPixels(34, 22, 260, 55), QRect(51, 36, 390, 89));
  EXPECT_EQ(du.ToPixels(221, 7, 32, 14), QRect(332, 11, 48, 23));
  const DialogUnits real = DialogUnits::Of(DialogFont());
  EXPECT_GT(real.baseX, 0);
  EXPECT_GT(real.baseY, 0);
}

TEST(DialogsTest, TheAboutBoxShowsNameVersionAndAnOkButton) {
  std::unique_ptr<QDialog> box(CreateAboutBox(nullptr));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), "About TQ780X Control");
  EXPECT_EQ(box->font().pointSize(), 8);
  const DialogUnits du = DialogUnits::Of(box->font());
  EXPECT_EQ(box->size(), du.ToPixels(0, 0, 260, 55).size());
  EXPECT_EQ(box->minimumSize(), box->maximumSize());  // fixed size

  auto* version = box->findChild<QLabel*>("version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->text(), "TQ780X Control, Version 1.0");
  EXPECT_EQ(version->geometry(), du.ToPixels(40, 10, 170, 8));
  auto* notice = box->findChild<QLabel*>("notice");
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->geometry(), du.ToPixels(40, 25, 170, 8));
  auto* icon = box->findChild<QLabel*>("icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->geometry(), du.ToPixels(10, 10, 20, 20));
  EXPECT_FALSE(icon->pixmap().isNull());

  auto* ok = box->findChild<QPushButton*>("ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->geometry(), du.ToPixels(221, 7, 32, 14));
  // Queued before exec(), which would otherwise wait for a click forever; the click also proves
  // that the button is connected to accept.
  QTimer::singleShot(0, ok, &QPushButton::click);
  EXPECT_EQ(box->exec(), QDialog::Accepted);
}

TEST(DialogsTest, ThePropertyPageIsGeneralAndEditsNothing) {
  std::unique_ptr<QDialog> frame(CreatePropertyPage(nullptr));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->windowTitle(), "General");
  auto* page = frame->findChild<QWidget*>("page");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), DialogUnits::Of(frame->font()).ToPixels(0, 0, 250, 62).size());
  EXPECT_EQ(page->findChildren<QLabel*>().size(), 1);
  EXPECT_TRUE(page->findChildren<QLineEdit*>().isEmpty());
  // The OK button belongs to the frame's button box, not to the page, so a search below the page
  // finds none.
  EXPECT_TRUE(page->findChildren<QPushButton*>().isEmpty());
}

TEST(DialogsTest, AboutBoxAndPropertiesVerbRunModallyThroughTheControl) {
  testing::HostedControl ctl;
  const QString& caption = CloseNextModal();
  tqx_result r;
  ctl.Call(TQX_DISPID_ABOUTBOX, {}, &r);
  EXPECT_EQ(r, TQX_S_OK);
  EXPECT_EQ(caption, "About TQ780X Control");
  // The string behind both references is reused here, which is why the About caption was compared
  // first.
  const QString& pageCaption = CloseNextModal();
  EXPECT_EQ(ctl.v().DoVerb(ctl.get(), TQX_VERB_PROPERTIES, nullptr), TQX_S_OK);
  EXPECT_EQ(pageCaption, "General");
}

// On a host's painter the ellipse takes the painter's own pen and brush.
TEST(DrawingTest, TheEllipseUsesTheHostsPenAndBrush) {
  testing::HostedControl ctl;
  QImage image(60, 30, QImage::Format_ARGB32);
  image.fill(Qt::black);
  {
    QPainter p(&image);
    // A pen of width 0 is cosmetic: it draws one pixel wide whatever the painter's scale.
    p.setPen(QPen(Qt::red, 0));
    p.setBrush(Qt::blue);
    // Right and bottom are exclusive: column 49 is the last one drawn and column 50 keeps the
    // black background.
    const tqx_rect bounds{10, 5, 50, 25};
    ASSERT_EQ(ctl.v().Draw(ctl.get(), &p, &bounds), TQX_S_OK);
  }
  EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(10, 15), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(49, 15), QColor(Qt::red));
  // White here shows that the rectangle is filled before the ellipse is drawn, since the image
  // began black.
  EXPECT_EQ(image.pixelColor(11, 6), QColor(Qt::white));   // the corner, inside the rectangle
  EXPECT_EQ(image.pixelColor(50, 15), QColor(Qt::black));  // outside it
  EXPECT_EQ(image.pixelColor(9, 15), QColor(Qt::black));
}

}  // namespace
}  // namespace tq780::control

int main(int argc, char** argv) {
  // No display is needed: the dialogs are checked, not looked at.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin while this object is constructed, so the variable has to be set
  // before it. The object must also outlive the tests, because the dialogs come back null without
  // it.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
