// Editing key definitions in the tool's window through mouse and key events: selection,
// merging and splitting keys, the label editor, capture and the Reset command.
#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include "tool/frm_prog_fixture.h"
#include "tool/string_table.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

namespace {

// How the second key is pressed.
struct Press {
  enum Kind { kRight, kShiftLeft, kCtrlLeft };
};

}  // namespace

class FrmProgEditTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }

  void leftClickSelectsAndOpensTheLabelEditor() {
    ShownWindow w;
    w.setCodes(12, {0x12, 0x05, 0xF0});
    w.leftClick(3);
    w.leftClick(12);
    QCOMPARE(w.checked(), QList<int>{12});
    const QTextEdit* editor = w.c().txtLabel;
    QVERIFY(editor->isVisible());
    // Directly below the key, drawn in front of the keys below it; a press there reaches
    // the key below, the editor being edited from the keyboard.
    QCOMPARE(editor->pos(), QPoint(w.key(12)->x(), w.key(12)->y() + w.key(12)->height()));
    QVERIFY(w.frm.children().indexOf(editor) > w.frm.children().indexOf(w.key(13)));
    QCOMPARE(w.frm.childAt(editor->pos() + QPoint(5, 5)), w.key(13));
    QCOMPARE(editor->toPlainText(), QString("12"));
    QCOMPARE(editor->textCursor().selectedText(), QString("12"));
    QVERIFY(editor->hasFocus());
    QCOMPARE(w.control().Key(), 12);
    QCOMPARE(w.s().CurKeyIndex, int16_t(11));
    QCOMPARE(w.c().txtKeyCode->toPlainText(), QString("12 05 F0 "));
    // The editor took the caption of another key: a change.
    QVERIFY(w.s().Modified);

    // A second click unchecks the key and hides the editor; the key stays current.
    w.leftClick(12);
    QVERIFY(w.checked().isEmpty());
    QVERIFY(editor->isHidden());
    QCOMPARE(w.control().Key(), 12);
  }

  void theGridIsOneTabStopThatTheArrowsMoveWithin() {
    ShownWindow w;
    // Keys 9, 10, 16 and 17 as one 2 x 2 key, keys 1 and 2 one above the other.
    w.leftClick(9);
    w.rightPress(17);
    w.leftClick(1);
    w.rightPress(2);
    // The merged key has the focus; a merged key is one step, the edge stops.
    QCOMPARE(QApplication::focusWidget(), w.key(1));
    const struct {
      Qt::Key key;
      int focused;
    } steps[] = {{Qt::Key_Right, 8}, {Qt::Key_Up, 8},    {Qt::Key_Down, 9}, {Qt::Key_Right, 23},
                 {Qt::Key_Left, 9},  {Qt::Key_Down, 11}, {Qt::Key_Up, 9}};
    for (const auto& step : steps) {
      w.press(step.key);
      QCOMPARE(QApplication::focusWidget(), w.key(step.focused));
    }
    // The next Tab leaves the grid, and Shift+Tab comes back to the same key.
    w.press(Qt::Key_Tab);
    QVERIFY(!qobject_cast<KeyButton*>(QApplication::focusWidget()));
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.key(9));

    // The focused key is drawn with its mark, and without it once the focus has gone on.
    w.press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), w.key(23));
    const QImage marked = w.key(23)->grab().toImage();
    w.press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w.key(24));
    QVERIFY(w.key(23)->grab().toImage() != marked);

    // Space clicks the focused key in the current mode: its label editor opens.
    w.press(Qt::Key_Space);
    QVERIFY(w.key(24)->isChecked());
    QVERIFY(w.c().txtLabel->isVisible());
    QCOMPARE(w.control().Key(), 24);
  }

  void reopeningTheEditorOnTheSameCaptionIsNoChange() {
    ShownWindow w;
    w.leftClick(4);
    w.leftClick(4);
    w.frm.SetModified(false);
    w.leftClick(4);
    QVERIFY(w.c().txtLabel->isVisible());
    QVERIFY(!w.s().Modified);
  }

  void pressesOnAKey_data() {
    QTest::addColumn<QList<int>>("pairBefore");  // a block built first: selected, pressed
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("topLeft");  // key number of the enlarged button, 0 for none
    QTest::addColumn<QSize>("units");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<int>("keyId");
    QTest::addColumn<int>("currentKey");
    QTest::addColumn<QList<int>>("checked");
    const QList<int> none;
    const int right = Press::kRight;
    QTest::newRow("key 10 below selected 9: one above the other")
        << none << 9 << right << 10 << 9 << QSize(1, 2) << QList<int>{9, 10} << 8 << 9 << none;
    QTest::newRow("key 3 left of selected 10: side by side, master 10")
        << none << 10 << right << 3 << 3 << QSize(2, 1) << QList<int>{3, 10} << 9 << 10
        << QList<int>{3};
    QTest::newRow("Shift and left click does the same")
        << none << 10 << int(Press::kShiftLeft) << 3 << 3 << QSize(2, 1) << QList<int>{3, 10} << 9
        << 10 << QList<int>{3};
    QTest::newRow("keys 1 and 2 carry key id 0")
        << none << 1 << right << 2 << 1 << QSize(1, 2) << QList<int>{1, 2} << 0 << 1 << none;
    QTest::newRow("rule 1, up-left selected") << none << 2 << right << 10 << 2 << QSize(2, 2)
                                              << QList<int>{2, 3, 9, 10} << 8 << 9 << none;
    QTest::newRow("rule 2, down-right selected")
        << none << 18 << right << 10 << 10 << QSize(2, 2) << QList<int>{10, 11, 17, 18} << 16 << 17
        << QList<int>{10};
    QTest::newRow("rule 3, up-right selected") << none << 16 << right << 10 << 9 << QSize(2, 2)
                                               << QList<int>{9, 10, 16, 17} << 15 << 16 << none;
    QTest::newRow("rule 4, down-left selected") << none << 4 << right << 10 << 3 << QSize(2, 2)
                                                << QList<int>{3, 4, 10, 11} << 9 << 10 << none;
    QTest::newRow("rule 6, below selected") << none << 11 << right << 10 << 10 << QSize(1, 2)
                                            << QList<int>{10, 11} << 9 << 10 << QList<int>{10};
    QTest::newRow("rule 8, left selected")
        << none << 3 << right << 10 << 3 << QSize(2, 1) << QList<int>{3, 10} << 9 << 10 << none;
    // Index 7 is no neighbour of index 6: the bottom of column 0 and the top of column 1.
    QTest::newRow("key 8 is no neighbour of key 7")
        << none << 8 << right << 7 << 0 << QSize() << none << -1 << 7 << QList<int>{7};
    // Key 3 belongs to a block: the 2 x 2 block of keys 2, 3, 9, 10 cannot be built, and
    // key 2 is only a diagonal neighbour of key 10.
    QTest::newRow("diagonal neighbour with a corner in a block")
        << QList<int>{4, 3} << 2 << right << 10 << 0 << QSize() << none << -1 << 10
        << QList<int>{10};
    QTest::newRow("Ctrl and left click only selects")
        << none << 9 << int(Press::kCtrlLeft) << 10 << 0 << QSize() << none << -1 << 10
        << QList<int>{10};
  }
  void pressesOnAKey() {
    QFETCH(QList<int>, pairBefore);
    QFETCH(int, selected);
    QFETCH(int, press);
    QFETCH(int, pressed);
    QFETCH(int, topLeft);
    QFETCH(QSize, units);
    QFETCH(QList<int>, members);
    QFETCH(int, keyId);
    QFETCH(int, currentKey);
    QFETCH(QList<int>, checked);
    ShownWindow w;
    if (!pairBefore.isEmpty()) {
      w.leftClick(pairBefore[0]);
      w.rightPress(pairBefore[1]);
    }
    for (int number = 1; number <= 84; ++number) w.setCodes(number, {number});
    QList<int> ids_before;
    for (int i = 0; i < 84; ++i) ids_before.append(w.frm.keys().BlockOf(i));

    w.leftClick(selected);
    QVERIFY(w.c().txtLabel->isVisible());
    w.frm.SetModified(false);
    if (press == Press::kRight) {
      w.rightPress(pressed);
    } else {
      w.leftClick(pressed, press == Press::kShiftLeft ? Qt::ShiftModifier : Qt::ControlModifier);
    }

    QVERIFY(w.c().txtLabel->isHidden());
    for (int number = 1; number <= 84; ++number) {
      const KeyButton* key = w.key(number);
      const int expected_id = members.contains(number) ? keyId : ids_before[number - 1];
      QCOMPARE(w.frm.keys().BlockOf(number - 1), expected_id);
      if (number == topLeft) {
        QCOMPARE(key->size(), QSize(units.width() * 42, units.height() * 42));
        // The enlarged button lies over the keys it covers.
        for (int member : members) {
          QCOMPARE(w.frm.childAt(w.key(member)->geometry().center()), key);
        }
      } else if (!pairBefore.contains(number)) {
        QCOMPARE(key->size(), QSize(42, 42));
      }
    }
    QCOMPARE(w.control().Key(), currentKey);
    QCOMPARE(w.checked(), checked);
    // A merge changes no key-code string; the block it builds is a change of the key table.
    for (int number = 1; number <= 84; ++number) QCOMPARE(w.codes(number), QList<int>{number});
    QCOMPARE(w.s().Modified, topLeft != 0);
  }

  void clickingABlockPointsAtItsMaster_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("topLeft");
    QTest::addColumn<int>("master");
    QTest::newRow("keys 1 and 2") << 1 << 2 << 1 << 1;
    QTest::newRow("keys 3 and 10") << 10 << 3 << 3 << 10;
  }
  void clickingABlockPointsAtItsMaster() {
    QFETCH(int, selected);
    QFETCH(int, pressed);
    QFETCH(int, topLeft);
    QFETCH(int, master);
    ShownWindow w;
    w.setCodes(master, {0x1C, 0xF0, 0x1C});
    w.leftClick(selected);
    w.rightPress(pressed);
    if (w.key(topLeft)->isChecked()) w.leftClick(topLeft);  // unchecked first
    w.leftClick(topLeft);
    QCOMPARE(w.checked(), QList<int>{topLeft});
    QCOMPARE(w.control().Key(), master);
    QCOMPARE(w.c().txtLabel->toPlainText(), QString::number(topLeft));
    QCOMPARE(w.c().txtKeyCode->toPlainText(), QString("1C F0 1C "));
    // Unchecking it leaves the button's own key current.
    w.leftClick(topLeft);
    QVERIFY(w.checked().isEmpty());
    QCOMPARE(w.control().Key(), topLeft);
  }

  void rightPressOnABlockSplitsIt() {
    ShownWindow w;
    w.setCodes(17, {0x1C, 0xF0, 0x1C});
    w.setCodes(10, {0x32});
    w.leftClick(18, Qt::ControlModifier);
    w.rightPress(10);  // 10, 11, 17, 18 as one 2 x 2 key
    QCOMPARE(w.key(10)->size(), QSize(84, 84));
    QCOMPARE(w.checked(), QList<int>{10});
    w.frm.SetModified(false);

    w.rightPress(10);
    for (int number : {10, 11, 17, 18}) {
      QCOMPARE(w.frm.keys().BlockOf(number - 1), -1);
      QCOMPARE(w.key(number)->size(), QSize(42, 42));
    }
    QVERIFY(w.checked().isEmpty());
    QCOMPARE(w.s().ClickShift, int16_t(0));
    QVERIFY(w.s().Modified);
    QCOMPARE(w.codes(17), (QList<int>{0x1C, 0xF0, 0x1C}));
    QCOMPARE(w.codes(10), QList<int>{0x32});
    // Every key is a key of its own again: a right press now looks for a neighbour.
    QCOMPARE(w.frm.childAt(w.key(18)->geometry().center()), w.key(18));
  }

  void namesEnteredWithCaptureOn_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("keys");  // Qt key codes; a character for the others
    QTest::addColumn<QString>("text");
    using K = QList<int>;
    QTest::newRow("F5") << true << "12" << K{Qt::Key_F5} << "F5";
    QTest::newRow("F5, capture off") << false << "12" << K{Qt::Key_F5} << "12";
    QTest::newRow("Space, empty editor") << true << "" << K{Qt::Key_Space} << "Space";
    QTest::newRow("Space after a letter") << true << "" << K{'A', Qt::Key_Space} << "A ";
    QTest::newRow("Space, capture off") << false << "" << K{Qt::Key_Space} << " ";
    QTest::newRow("Enter, no new line") << true << "" << K{Qt::Key_Return} << "Enter";
    QTest::newRow("keypad Enter") << true << "" << K{-Qt::Key_Enter} << "Enter";
    QTest::newRow("Back Space keeps its name whole")
        << true << "x" << K{Qt::Key_Backspace} << "Back Space";
    QTest::newRow("Page Down, Up, Ins")
        << true << "" << K{Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Insert} << "Page DownUpIns";
    QTest::newRow("ESC and Caps Lock")
        << true << "" << K{Qt::Key_Escape, Qt::Key_CapsLock} << "ESCCaps Lock";
    QTest::newRow("a letter has no name") << true << "" << K{'q'} << "q";
    QTest::newRow("ampersand") << true << "" << K{'&'} << "&&";
    QTest::newRow("ampersand, capture off") << false << "" << K{'&'} << "&&";
  }
  void namesEnteredWithCaptureOn() {
    QFETCH(bool, edit);
    QFETCH(QString, caption);
    QFETCH(QList<int>, keys);
    QFETCH(QString, text);
    ShownWindow w;
    if (edit) w.click(w.c().chkEdit);
    QCOMPARE(w.c().chkEdit->isChecked(), edit);
    w.frm.keys().SetLabel(20 - 1, caption);
    w.leftClick(20);  // label mode: the editor opens on key 20
    QVERIFY(w.c().txtLabel->hasFocus());
    for (int key : keys) {
      if (key < 0) {
        w.press(Qt::Key(-key), Qt::KeypadModifier);
      } else if (key < 0x80) {
        w.type(QString(QChar(key)));
      } else {
        w.press(Qt::Key(key));
      }
    }
    QCOMPARE(w.c().txtLabel->toPlainText(), text);
    QCOMPARE(w.key(20)->text(), text);  // "&&" shows as one ampersand
    QVERIFY(w.c().txtLabel->hasFocus());
    if (edit) w.click(w.c().chkEdit);
  }

  void aHeldKeyEntersOnce() {
    ShownWindow w;
    w.click(w.c().chkEdit);
    w.frm.keys().SetLabel(20 - 1, "");
    w.leftClick(20);
    QWidget* editor = w.c().txtLabel;
    // Held keys repeat as presses; the auto-repeated releases between them are no release.
    for (int repeat = 0; repeat < 3; ++repeat) {
      QTest::keyPress(editor, Qt::Key_F7);
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier, QString(), true);
      QCoreApplication::sendEvent(editor, &up);
    }
    QTest::keyRelease(editor, Qt::Key_F7);
    for (int repeat = 0; repeat < 3; ++repeat) QTest::keyPress(editor, Qt::Key_X, {}, -1);
    QTest::keyRelease(editor, Qt::Key_X);
    QCOMPARE(w.c().txtLabel->toPlainText(), QString("F7x"));
    w.click(w.c().chkEdit);
  }

  void editToggleTurnsCaptureOnForTheSelectedKey() {
    ShownWindow w;
    w.leftClick(5);
    w.frm.SetModified(false);
    w.click(w.c().chkEdit);
    QVERIFY(w.c().chkEdit->isChecked());
    QVERIFY(w.control().CapKeyData());
    // The key stays current for the keystrokes that follow, though none is checked now.
    QCOMPARE(w.control().Key(), 5);
    QVERIFY(w.checked().isEmpty());
    QVERIFY(w.c().txtLabel->isHidden());
    QVERIFY(!w.s().Modified);  // turning recording on changes nothing in the table
    // Keys typed while recording reach no button, no slider and not the hidden editor.
    w.type("ab");
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Left, Qt::Key_Tab}) w.press(key);
    QCOMPARE(w.key(5)->text(), QString("5"));
    QVERIFY(w.checked().isEmpty());
    QVERIFY(w.c().chkEdit->isChecked());
    QCOMPARE(w.c().sidSpeed->value(), 63);
    QCOMPARE(w.control().Key(), 5);

    w.click(w.c().chkEdit);
    QVERIFY(!w.control().CapKeyData());
    QCOMPARE(w.control().Key(), 0);

    // The hidden Capture command follows the toggle.
    w.leftClick(6);
    w.c().chkEdit->setChecked(true);
    w.click(w.c().cmdCapture);
    QVERIFY(w.control().CapKeyData());
    w.c().chkEdit->setChecked(false);
    QVERIFY(!w.control().CapKeyData());
  }

  void recordingGoesOnIntoTheEditedKeyAfterASave() {
    const QString path = dir_.filePath("recording.bin");
    ShownWindow w;
    w.click(w.c().chkEdit);
    w.leftClick(5);  // the editor on key 5: what is typed is recorded into key 5
    w.dialogs.files = {ScriptedDialogs::Chosen(path)};
    w.click(w.c().cmdSave);
    QVERIFY(QFile::exists(path));
    QVERIFY(w.c().txtLabel->isVisible());
    QCOMPARE(w.control().Key(), 5);
    // A as the keyboard delivers it: with its scan code (Linux key 30), to the window.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0, "a");
      QSpontaneKeyEvent::setSpontaneous(&event);
      QCoreApplication::sendEvent(w.frm.windowHandle(), &event);
    }
    QTRY_COMPARE(w.codes(5), (QList<int>{0x1C, 0xF0, 0x1C}));
    QVERIFY(w.codes(84).isEmpty());
    w.click(w.c().chkEdit);
  }

  void keysTypedAfterLoadingReachNoCaption() {
    const QString path = dir_.filePath("keys.bin");
    {
      ShownWindow saved;
      QVERIFY(saved.frm.SaveKeyCode(path));
    }
    ShownWindow w;
    w.leftClick(5);
    QVERIFY(w.c().txtLabel->hasFocus());
    w.dialogs.files = {ScriptedDialogs::Chosen(path)};
    w.click(w.c().cmdLoad);
    QVERIFY(w.c().txtLabel->isHidden());
    w.type("ab");
    QCOMPARE(w.key(5)->text(), QString("5"));
    QVERIFY(!w.s().Modified);
  }

  void monitorListsCodesAsTheyArrive() {
    ShownWindow w;
    w.leftClick(5);
    w.control().AddKeyCode(0x12);
    w.control().AddKeyCode(5);
    w.control().AddKeyCode(240);
    QCOMPARE(w.c().txtKeyCode->toPlainText(), QString("12 05 F0 "));
  }

  void typingWithCaptureOnEmptiesTheClipboard_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("test");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("capture on") << true << false << true;
    QTest::newRow("capture off") << false << false << false;
    QTest::newRow("test mode") << true << true << false;
  }
  void typingWithCaptureOnEmptiesTheClipboard() {
    QFETCH(bool, edit);
    QFETCH(bool, test);
    QFETCH(bool, emptied);
    ShownWindow w;
    if (edit) w.click(w.c().chkEdit);
    if (test) w.click(w.c().chkTest);
    QGuiApplication::clipboard()->setText("copied");
    w.type("k");
    QCOMPARE(QGuiApplication::clipboard()->text().isEmpty(), emptied);
    w.c().chkEdit->setChecked(false);
    w.c().chkTest->setChecked(false);
  }

  void pastingWhileRecordingPastesNothing() {
    ShownWindow w;
    w.click(w.c().chkEdit);
    w.leftClick(20);
    QGuiApplication::clipboard()->setText("xyz");
    w.press(Qt::Key_V, Qt::ControlModifier);  // Ctrl goes down first and enters its name
    QCOMPARE(w.c().txtLabel->toPlainText(), QString("Ctrl"));
    w.click(w.c().chkEdit);
  }

  void resetWithNothingSelected_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << int(QMessageBox::Ok);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
  }
  void resetWithNothingSelected() {
    QFETCH(int, answer);
    const bool ok = answer == QMessageBox::Ok;
    ShownWindow w;
    w.leftClick(9);
    w.rightPress(10);  // 9 and 10 one above the other
    w.frm.keys().SetLabel(30 - 1, "Total");
    w.setCodes(30, {0x2C});
    w.setCodes(9, {0x1C});
    w.s().KeyFileTitle = "shop";
    w.frm.setWindowTitle("TQ780 Program - shop");
    w.frm.SetModified(false);
    QVERIFY(w.checked().isEmpty());
    w.dialogs.answers = {QMessageBox::StandardButton(answer)};
    w.dialogs.files = {ScriptedDialogs::Cancelled()};

    w.click(w.c().cmdReset);
    QCOMPARE(w.dialogs.shown.size(), 1);
    QCOMPARE(w.dialogs.shown[0].title, QString("TQ780 Program Kit"));
    QCOMPARE(w.dialogs.shown[0].text,
             QString("Are you sure? that will to do clear all key definition."));
    QCOMPARE(w.dialogs.shown[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(w.dialogs.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(w.key(30)->text(), ok ? QString("30") : QString("Total"));
    QCOMPARE(w.frm.keys().BlockOf(9 - 1), ok ? -1 : 8);
    QCOMPARE(w.frm.keys().BlockOf(10 - 1), ok ? -1 : 8);
    QCOMPARE(w.key(9)->size(), ok ? QSize(42, 42) : QSize(42, 84));
    QCOMPARE(w.codes(30), ok ? QList<int>() : QList<int>{0x2C});
    QCOMPARE(w.codes(9), ok ? QList<int>() : QList<int>{0x1C});
    QCOMPARE(ShownTitle(w.frm), ok ? QString("TQ780 Program") : QString("TQ780 Program - shop"));
    QVERIFY(!w.s().Modified);
    // The next file dialog offers what is left of the file name.
    w.click(w.c().cmdSave);
    QCOMPARE(w.dialogs.file_dialogs.size(), 1);
    QCOMPARE(w.dialogs.file_dialogs[0].file_name, ok ? QString() : QString("shop"));
  }

  void resetWithAKeyOfABlockSelected() {
    ShownWindow w;
    w.setCodes(10, {0x1C, 0xF0, 0x1C});
    w.setCodes(3, {0x26});
    w.leftClick(10);
    w.rightPress(3);  // 3 and 10 side by side, master 10; key 3 stays checked
    QCOMPARE(w.checked(), QList<int>{3});
    w.frm.keys().SetLabel(3 - 1, "Total");
    w.frm.keys().SetLabel(10 - 1, "ten");
    w.frm.SetModified(false);

    w.click(w.c().cmdReset);
    QVERIFY(w.dialogs.shown.isEmpty());
    QVERIFY(w.codes(10).isEmpty());  // the block's master
    QCOMPARE(w.codes(3), QList<int>{0x26});
    QCOMPARE(w.key(3)->text(), QString());  // the button last merged
    QCOMPARE(w.key(10)->text(), QString("ten"));
    QVERIFY(w.c().txtKeyCode->toPlainText().isEmpty());
    QVERIFY(w.s().Modified);
  }

  void resetWithTheEditorOpen() {
    ShownWindow w;
    w.setCodes(40, {0x4D});
    w.leftClick(40);
    w.type("Pay");
    w.frm.SetModified(false);
    w.click(w.c().cmdReset);
    QVERIFY(w.codes(40).isEmpty());
    QCOMPARE(w.key(40)->text(), QString());
    QVERIFY(w.c().txtLabel->toPlainText().isEmpty());
    QVERIFY(w.c().txtLabel->hasFocus());
    QVERIFY(w.s().Modified);
  }
};

QTEST_MAIN(FrmProgEditTest)
#include "frm_prog_edit_test.moc"
