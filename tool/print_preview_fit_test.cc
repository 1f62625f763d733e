// The print preview over the tool's window on a real X server at the resolution the run is
// given (TQ780_EXPECT_DPI): the dialog lies inside the screen's free area and its Print
// button can be pressed, not hidden behind the tool bar's overflow.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "tool/dialogs.h"
#include "tool/frm_prog.h"
#include "tool/scripted_dialogs.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

namespace {

// The rectangle of a widget in the screen's coordinates.
QRect OnScreen(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

struct Seen {
  bool dialog = false;
  bool button = false;
  bool button_visible = false;
  QRect dialog_frame;
  QRect button_rect;
};

}  // namespace

class PrintPreviewFitTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }

  void printButtonInsideTheScreen() {
    ScriptedDialogs scripted;
    FrmProg window(scripted, CodePage("CP1252"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int dpi = qRound(window.screen()->logicalDotsPerInch() * window.devicePixelRatio());
    QCOMPARE(dpi, qEnvironmentVariableIntValue("TQ780_EXPECT_DPI"));
    const QRect free = window.screen()->availableGeometry();

    Seen seen;
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    // The dialog runs modal: it is looked at from the event loop it runs, once it is shown.
    QTimer look;
    look.setInterval(50);
    connect(&look, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || !dialog->windowHandle() ||
          !dialog->windowHandle()->isExposed()) {
        return;
      }
      look.stop();
      seen.dialog = true;
      seen.dialog_frame = dialog->frameGeometry();
      for (QToolBar* bar : dialog->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
          if (action->text() != print) continue;
          auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
          if (!button) continue;
          seen.button = true;
          seen.button_visible = button->isVisibleTo(dialog);
          seen.button_rect = OnScreen(button);
        }
      }
      dialog->reject();
    });
    look.start();

    QPrinter printer(QPrinter::HighResolution);
    QtDialogs().PrintPreview(&window, &printer, [](QPrinter*) {});

    QVERIFY2(seen.dialog, "the preview was never shown");
    QVERIFY2(seen.button, "the preview has no Print button");
    const auto where = [&] {
      return QStringLiteral("dialog %1,%2 %3x%4, button %5,%6 %7x%8, screen %9x%10 at %11 dpi")
          .arg(seen.dialog_frame.x())
          .arg(seen.dialog_frame.y())
          .arg(seen.dialog_frame.width())
          .arg(seen.dialog_frame.height())
          .arg(seen.button_rect.x())
          .arg(seen.button_rect.y())
          .arg(seen.button_rect.width())
          .arg(seen.button_rect.height())
          .arg(free.width())
          .arg(free.height())
          .arg(dpi);
    };
    QVERIFY2(seen.button_visible, qPrintable(where()));
    QVERIFY2(free.contains(seen.dialog_frame), qPrintable(where()));
    QVERIFY2(free.contains(seen.button_rect), qPrintable(where()));
  }
};

QTEST_MAIN(PrintPreviewFitTest)
#include "print_preview_fit_test.moc"
