// Ctrl+P in the tool's window: the legend sheet of what the key buttons show, and Ctrl+P
// left alone while it is a keystroke to record or to test.
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include "legends/layout_pieces.h"
#include "tool/frm_prog_fixture.h"
#include "tool/string_table.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

namespace {

// Ctrl+P as the platform delivers it: to the window, through the shortcuts and the hook
// that records keystrokes.
void CtrlP(ShownWindow& w) {
  QTest::keyClick(w.frm.windowHandle(), Qt::Key_P, Qt::ControlModifier);
}

QString PdfText(const QString& path) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!text.waitForFinished() || text.exitCode() != 0) return QString();
  return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

class FrmProgPrintTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }

  void piecesAreTheKeysAsTheButtonsShowThem() {
    ShownWindow w;
    // Keys 9, 10, 16 and 17 as one 2 x 2 key, keys 1 and 2 one above the other.
    w.leftClick(9);
    w.rightPress(17);
    w.leftClick(1);
    w.rightPress(2);
    w.leftClick(40);
    w.type("Cash & Carry");  // the editor doubles the ampersand
    QCOMPARE(w.key(40)->text(), QString("Cash && Carry"));

    const auto pieces =
        tq780::legends::LegendPieces(w.frm.LayoutOfWindow(), tq780::layout::CodePage("CP1252"));
    QCOMPARE(pieces.size(), size_t{84 - 3 - 1});
    auto at = [&](int column, int row) -> const tq780::legends::LegendPiece* {
      for (const auto& piece : pieces) {
        if (piece.column == column && piece.row == row) return &piece;
      }
      return nullptr;
    };
    const auto* block = at(1, 1);
    QVERIFY(block);
    QCOMPARE(block->units_wide, 2);
    QCOMPARE(block->units_high, 2);
    QCOMPARE(block->label, std::string("9"));
    QVERIFY(block->numbered);
    for (auto [column, row] : {std::pair{1, 2}, {2, 1}, {2, 2}, {0, 1}}) {
      QVERIFY2(!at(column, row), "a key under a merged one is no piece of its own");
    }
    QCOMPARE(at(0, 0)->units_high, 2);
    const auto* cash = at(5, 4);  // key 40
    QVERIFY(cash);
    QCOMPARE(cash->label, std::string("Cash && Carry"));
    QVERIFY(!cash->numbered);
    QCOMPARE(at(11, 6)->label, std::string("84"));
  }

  void ctrlPPrintsTheSheet() {
    QTemporaryDir dir;
    ShownWindow w;
    w.dialogs.print_to = dir.filePath("sheet.pdf");
    w.leftClick(12);
    w.type("Total");
    // The label editor has the focus: Ctrl+P still prints.
    QVERIFY(w.c().txtLabel->hasFocus());
    CtrlP(w);
    QCOMPARE(w.dialogs.print_previews, 1);
    QCOMPARE(w.c().txtLabel->toPlainText(), QString("Total"));
    const QString text = PdfText(w.dialogs.print_to);
    QVERIFY2(text.contains("Total"), qPrintable(text));
    QVERIFY(text.contains("84"));
    QVERIFY(!text.contains("12 "));  // its number gave way to the label
    // The footer names the file the dialogs offer.
    QVERIFY(text.contains("TQ780"));
  }

  void aLabelLongerThanAKeyTableHoldsPrintsAsItIsSaved() {
    QTemporaryDir dir;
    ShownWindow w;
    w.dialogs.print_to = dir.filePath("sheet.pdf");
    w.leftClick(12);
    w.type("Subtotal before discount");  // 24 bytes: a key table keeps 21
    QTest::ignoreMessage(QtWarningMsg,
                         "tq780pro: warning: key 12: the label is cut to \"Subtotal before "
                         "disco\", what a key table holds (21 bytes in cp1252)");
    CtrlP(w);
    QCOMPARE(w.dialogs.print_previews, 1);
    const QString text = PdfText(w.dialogs.print_to);
    QVERIFY2(text.contains("disco"), qPrintable(text));
    QVERIFY2(!text.contains("discount"), qPrintable(text));
    // The saved file holds the same: the label read back is what was printed.
    const QString saved = dir.filePath("saved.bin");
    QVERIFY(w.frm.SaveKeyCode(saved));
    ShownWindow again;
    QVERIFY(again.frm.LoadKeyCode(saved));
    QCOMPARE(again.key(12)->text(), QString("Subtotal before disco"));
  }

  void ctrlPIsAKeystrokeWhileRecordingOrTesting() {
    ShownWindow w;
    // What reaches the window goes on to the hook that records keystrokes.
    struct Spy : QObject {
      int presses = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_P) {
          ++presses;
        }
        return false;
      }
    } spy;
    w.frm.windowHandle()->installEventFilter(&spy);

    w.leftClick(5);
    w.click(w.c().chkEdit);  // records into key 5
    CtrlP(w);
    QCOMPARE(w.dialogs.print_previews, 0);
    QCOMPARE(spy.presses, 1);
    w.click(w.c().chkEdit);

    w.click(w.c().chkTest);
    CtrlP(w);
    QCOMPARE(w.dialogs.print_previews, 0);
    QCOMPARE(spy.presses, 2);
    w.click(w.c().chkTest);

    // Both off again: Ctrl+P prints, and is no keystroke of the window's.
    CtrlP(w);
    QCOMPARE(w.dialogs.print_previews, 1);
    QCOMPARE(spy.presses, 2);
  }
};

QTEST_MAIN(FrmProgPrintTest)
#include "frm_prog_print_test.moc"
