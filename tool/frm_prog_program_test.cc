// What the tool's window sends to the simulated keyboard, checked in the keyboard's trace
// and memory: downloads, the Sound box and the speed slider; and the key test.
#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QUndoStack>

#include "device/keyboard_lock.h"
#include "layout/grid.h"
#include "tool/frm_prog_fixture.h"
#include "tool/string_table.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

namespace {

// The link as the keyboard took it: "cc A7" for a controller command, a setting packet as
// its five bytes ("F1 01 02 00 F4"), and a whole key-code string as "key 5: 1C F0 1C" once
// its end marker is in. Only acknowledged bytes count; a refused one starts its frame again.
QStringList LinkEvents(const QString& trace_path) {
  QFile file(trace_path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList events;
  QList<int> frame;
  QMap<int, QStringList> strings;  // key number to the codes so far
  int pending = -1;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    const int byte = line.mid(3).toInt(nullptr, 16);
    if (line.startsWith("cc ")) {
      events.append(line);
    } else if (line.startsWith("tx ")) {
      pending = byte;
    } else if (line == "rx FA" && pending >= 0) {
      frame.append(pending);
      pending = -1;
    } else if (line.startsWith("rx ")) {
      frame.clear();
      pending = -1;
    }
    if (frame.size() < 5) continue;
    const int page = frame[3];
    if (page == 0) {
      QStringList hex;
      for (int b : frame) hex.append(QString("%1").arg(b, 2, 16, QChar('0')).toUpper());
      events.append(hex.join(' '));
    } else if (frame[1] == 0xF7) {
      events.append(QString("key %1: %2").arg(page - 7).arg(strings.take(page - 7).join(' ')));
    } else {
      strings[page - 7].append(QString("%1").arg(frame[1], 2, 16, QChar('0')).toUpper());
    }
    frame.clear();
  }
  return events;
}

int KeysDownloaded(const QString& trace_path) {
  return LinkEvents(trace_path).filter(QRegularExpression("^key ")).size();
}

QJsonObject Memory(const QString& state_path) {
  QFile file(state_path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList EmptyKeys(int from, int to) {
  QStringList events;
  for (int key = from; key <= to; ++key) events.append(QString("key %1: ").arg(key));
  return events;
}

}  // namespace

class FrmProgProgramTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString state_;
  QString trace_;

  QStringList Link() { return LinkEvents(trace_); }
  QJsonArray StoredCodes(int key) {
    return Memory(state_).value("keys").toObject().value(QString::number(key)).toArray();
  }
  // The result message of a download, as the last message box shown.
  static QString Result(const ShownWindow& w) {
    return w.dialogs.shown.isEmpty() ? QString() : w.dialogs.shown.last().text;
  }
  // A download ends with the toggle up, capture off, the mouse port on and the pointer back.
  void CheckDownloadEnded(ShownWindow& w) {
    QCOMPARE(w.dialogs.shown.size(), 1);
    QCOMPARE(w.dialogs.shown[0].title, QString("TQ780 Program Kit"));
    QCOMPARE(w.dialogs.shown[0].buttons, QMessageBox::Ok);
    QCOMPARE(w.dialogs.shown[0].icon, QMessageBox::Warning);
    QVERIFY(!w.c().chkProg->isChecked());
    QVERIFY(!w.c().chkEdit->isChecked());
    QVERIFY(!w.control().CapKeyData());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Memory(state_).value("mousePort").toBool(false), true);
    const QStringList link = Link();
    QVERIFY(!link.isEmpty());
    QCOMPARE(link.first(), QString("cc A7"));
    QCOMPARE(link.last(), QString("cc A8"));
  }

 private slots:
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }
  void init() {
    const QString name = QString(QTest::currentTestFunction()) + "-" + QTest::currentDataTag();
    state_ = dir_.filePath(name + ".json");
    trace_ = dir_.filePath(name + ".trace");
    QFile::remove(state_);
    QFile::remove(trace_);
    qputenv("TQ780_SIM_STATE", state_.toUtf8());
    qputenv("TQ780_SIM_TRACE", trace_.toUtf8());
    qunsetenv("TQ780_SIM_FAULTS");
  }
  void cleanup() { qunsetenv("TQ780_SIM_FAULTS"); }

  void downloadsTheSelectedFreeKey() {
    ShownWindow w;
    w.setCodes(5, {0x1C, 0xF0, 0x1C});
    w.click(w.c().chkEdit);  // capture on: the download turns it off
    w.leftClick(5);
    QList<int> bar;
    bool busy = false;
    connect(w.c().prbProg, &QProgressBar::valueChanged, [&](int value) {
      bar.append(value);
      if (value == 83)
        busy = QApplication::overrideCursor() != nullptr &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });

    w.click(w.c().chkProg);
    QCOMPARE(Link(), (QStringList{"cc A7", "key 5: 1C F0 1C", "cc A8"}));
    QCOMPARE(StoredCodes(5), (QJsonArray{0x1C, 0xF0, 0x1C}));
    QCOMPARE(bar, (QList<int>{83, 0}));  // at its maximum during the download
    QVERIFY(busy);
    QCOMPARE(Result(w), QString("Program TQ780 is successful"));
    CheckDownloadEnded(w);
  }

  void downloadsABlock_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("clicked");  // the block's button to select, 0 when still selected
    QTest::addColumn<int>("emptied");
    QTest::addColumn<int>("master");
    QTest::addColumn<QStringList>("link");
    QTest::newRow("top-left button of a side-by-side pair")
        << 10 << 3 << 0 << 3 << 10 << QStringList{"cc A7", "key 3: ", "key 10: 1C F0 1C", "cc A8"};
    QTest::newRow("keys 1 and 2 one above the other")
        << 1 << 2 << 1 << 2 << 1 << QStringList{"cc A7", "key 1: 1C F0 1C", "key 2: ", "cc A8"};
  }
  void downloadsABlock() {
    QFETCH(int, selected);
    QFETCH(int, pressed);
    QFETCH(int, clicked);
    QFETCH(int, emptied);
    QFETCH(int, master);
    QFETCH(QStringList, link);
    ShownWindow w;
    w.setCodes(master, {0x1C, 0xF0, 0x1C});
    w.setCodes(emptied, {0x2B});
    w.leftClick(selected);
    w.rightPress(pressed);
    if (clicked) w.leftClick(clicked);
    QVERIFY(!w.checked().isEmpty());

    w.click(w.c().chkProg);
    QCOMPARE(Link(), link);
    QCOMPARE(StoredCodes(master), (QJsonArray{0x1C, 0xF0, 0x1C}));
    QVERIFY(StoredCodes(emptied).isEmpty());
    // A download changes nothing in the table: the covered key keeps its codes, in the
    // window's table and in the control, for when its block is split.
    QCOMPARE(w.codes(emptied), QList<int>{0x2B});
    QCOMPARE(w.frm.LayoutOfWindow().keys[emptied - 1].codes, std::vector<uint8_t>{0x2B});
    QCOMPARE(Result(w), QString("Program TQ780 is successful"));
    CheckDownloadEnded(w);
  }

  void downloadsAllKeysWithTheProgressBar() {
    ShownWindow w;
    w.leftClick(1);
    w.rightPress(2);  // keys 1 and 2 one above the other, nothing selected
    w.setCodes(1, {0x16});
    w.setCodes(2, {0x1E});
    w.setCodes(84, {0x5A, 0xF0, 0x5A});
    QVERIFY(w.checked().isEmpty());
    // Where the bar stands, and how many keys the keyboard holds then.
    QList<QPair<int, int>> bar;
    connect(w.c().prbProg, &QProgressBar::valueChanged, [&](int value) {
      bar.append({value, KeysDownloaded(trace_)});
    });
    // What the operator sees: the bar is painted while the download runs.
    QList<int> painted;
    struct PaintSpy : QObject {
      QList<int>* painted;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
          painted->append(static_cast<QProgressBar*>(watched)->value());
        }
        return false;
      }
    } spy;
    spy.painted = &painted;
    w.c().prbProg->installEventFilter(&spy);

    w.click(w.c().chkProg);
    const QStringList link = Link();
    QCOMPARE(link.size(), 86);
    QCOMPARE(link.mid(1, 2), (QStringList{"key 1: 16", "key 2: "}));
    QCOMPARE(link.mid(3, 81), EmptyKeys(3, 83));
    QCOMPARE(link[84], QString("key 84: 5A F0 5A"));
    QList<QPair<int, int>> expected;
    for (int index = 1; index < 84; ++index) expected.append({index, index});
    expected.append({0, 84});  // back to 0 when every key is done
    QCOMPARE(bar, expected);   // the bar starts at 0, which is no change
    QCOMPARE(Memory(state_).value("keys").toObject().value("84").toArray(),
             (QJsonArray{0x5A, 0xF0, 0x5A}));
    for (int index = 1; index < 84; ++index)
      QVERIFY2(painted.contains(index), qPrintable(QString::number(index)));
    QCOMPARE(Result(w), QString("Program TQ780 is successful"));
    CheckDownloadEnded(w);
  }

  void aRefusedKeyStopsTheDownload() {
    // The download is one unit on the keyboard, its attempts counted from its first byte:
    // keys 1..6 are 30 bytes, and from key 7 on the keyboard answers nothing.
    qputenv("TQ780_SIM_FAULTS", "mute@31-100000");
    ShownWindow w;
    w.click(w.c().chkProg);
    QCOMPARE(Link(), QStringList{"cc A7"} + EmptyKeys(1, 6) + QStringList{"cc A8"});
    QCOMPARE(w.c().prbProg->value(), 6);
    QCOMPARE(Result(w),
             QString("Program TQ780 is failed,Check the TQ7800 Connector!!\n\nKey 7 was not taken."
                     "\nNothing answered: the keyboard is not connected or not powered."));
    CheckDownloadEnded(w);
    // Nothing of the key table changed: closing the window asks nothing.
    QVERIFY(!w.s().Modified);
  }

  void aBlockCountsAsDoneOnlyWhenEveryKeyIsTaken() {
    ShownWindow w;
    w.setCodes(10, {0x1C, 0xF0, 0x1C});
    w.leftClick(10);
    w.rightPress(3);
    // Key 3, the first of the two, is refused (its transfer gives up after 16 unanswered
    // bytes in a row); the keyboard answers again for key 10.
    qputenv("TQ780_SIM_FAULTS", "mute@1-16");
    w.click(w.c().chkProg);
    QCOMPARE(Link(), (QStringList{"cc A7", "key 10: 1C F0 1C", "cc A8"}));
    QCOMPARE(Result(w),
             QString("Program TQ780 is failed,Check the TQ7800 Connector!!\n\nKey 3 was not taken."
                     "\nNothing answered: the keyboard is not connected or not powered."));
    CheckDownloadEnded(w);
  }

  // Another program on the keyboard: after a short wait the download says first who holds
  // it, and nothing is sent, not even the mouse port off.
  void aKeyboardHeldByAnotherProgramGetsNothing() {
    tq780::KeyboardLock other;
    std::string error;
    QVERIFY(other.Acquire(tq780::StateLockPath(state_.toStdString()), "the keyboard", &error));
    ShownWindow w;
    w.click(w.c().chkProg);
    QVERIFY(Link().isEmpty());
    // Who has the keyboard first; the connector is not what is wrong.
    const QStringList lines = Result(w).split('\n');
    QVERIFY2(lines[0].endsWith(QString("is in use by frm_prog_program_test (process %1)")
                                   .arg(QCoreApplication::applicationPid())),
             qPrintable(Result(w)));
    QCOMPARE(lines.last(), QString("Program TQ780 is failed,Check the TQ7800 Connector!!"));
    QVERIFY(!w.c().chkProg->isChecked());
    other.Release();
    w.click(w.c().chkProg);
    QCOMPARE(Link().size(), 2 + 84);
  }

  void noKeyboard() {
    qputenv("TQ780_SIM_FAULTS", "absent");
    ShownWindow w;
    w.leftClick(30);
    w.click(w.c().chkProg);
    QCOMPARE(Link(), (QStringList{"cc A7", "cc A8"}));
    QCOMPARE(w.c().prbProg->value(), 0);
    // The key that failed and that the keyboard took nothing at all.
    QCOMPARE(Result(w),
             QString("Program TQ780 is failed,Check the TQ7800 Connector!!\n\nKey 30 "
                     "was not taken.\nThe keyboard took no key of this download."
                     "\nNothing answered: the keyboard is not connected or not powered."));
    CheckDownloadEnded(w);
  }

  void theHiddenProgramCommandNeedsTheToggle() {
    ShownWindow w;
    w.leftClick(5);
    w.click(w.c().cmdProgram);
    QVERIFY(Link().isEmpty());
    QVERIFY(w.dialogs.shown.isEmpty());
    // A right click does not press the toggle.
    QTest::mouseClick(w.c().chkProg, Qt::RightButton);
    QVERIFY(!w.c().chkProg->isChecked());
    QVERIFY(Link().isEmpty());
  }

  void soundAndSpeedAreSentAtOnce() {
    ShownWindow w;
    QVERIFY(Link().isEmpty());  // nothing at start
    QCheckBox* sound = w.c().chkBuzzer;
    QTest::mouseClick(sound, Qt::LeftButton, {}, QPoint(6, sound->height() / 2));
    QVERIFY(!sound->isChecked());
    QCOMPARE(Link(), QStringList{"F1 01 02 00 F4"});

    QSlider* speed = w.c().sidSpeed;
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Home);  // the slow end
    QCOMPARE(speed->value(), 0);
    QTest::keyClick(speed, Qt::Key_End);  // the fast end
    QCOMPARE(speed->value(), 63);
    QCOMPARE(Link(), (QStringList{"F1 01 02 00 F4", "F1 3F 03 00 F4", "F1 00 03 00 F4"}));
  }

  // The key test: keys asked for row by row (key 1, then key 8 in the first row), each
  // compared with its codes in the table. 'a' sends 1C F0 1C, 'b' 32 F0 32, 'x' 22 F0 22.
  static void GiveTestCodes(ShownWindow& w) {
    w.setCodes(1, {0x1C, 0xF0, 0x1C});
    w.setCodes(8, {0x32, 0xF0, 0x32});
  }
  static QString Count(int seen, int wrong) { return ResText(165).arg(seen).arg(wrong); }
  // A letter as the keyboard delivers it: with its scan code (Linux key), to the window.
  static void Strike(ShownWindow& w, char letter) {
    static const QMap<char, int> linux_key{{'a', 30}, {'b', 48}, {'x', 45}};
    const auto qt_key = static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'));
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, qt_key, Qt::NoModifier, linux_key.value(letter) + 8, 0, 0,
                      QString(QChar(letter)));
      QSpontaneKeyEvent::setSpontaneous(&event);
      QCoreApplication::sendEvent(w.frm.windowHandle(), &event);
    }
  }

  void keyTestComparesWhatArrivesWithTheTable() {
    ShownWindow w;
    GiveTestCodes(w);
    w.s().Modified = false;
    const int steps = w.frm.keys().undoStack()->count();
    w.click(w.c().chkTest);
    QVERIFY(w.c().lblTestCount->isVisible());
    QCOMPARE(w.c().lblTestCount->text(), Count(0, 0));

    // A wrong string turns the key asked for red once nothing more comes.
    Strike(w, 'x');
    QTRY_COMPARE(w.key(1)->background(), QColor(232, 80, 80));
    QCOMPARE(w.c().txtKeyCode->toPlainText(), QString("22 F0 22 "));
    QCOMPARE(w.c().lblTestCount->text(), Count(1, 1));

    // The next key's codes turn it green as soon as they are whole.
    Strike(w, 'b');
    QTRY_COMPARE(w.key(8)->background(), QColor(96, 208, 96));
    QCOMPARE(w.c().txtKeyCode->toPlainText(), QString("22 F0 22 32 F0 32 "));
    QCOMPARE(w.c().lblTestCount->text(), Count(2, 1));
    QCOMPARE(w.key(15)->background(), QColor(192, 192, 192));

    // What arrived went into no key: the table and the control hold what they held.
    QCOMPARE(w.codes(1), (QList<int>{0x1C, 0xF0, 0x1C}));
    QCOMPARE(w.codes(8), (QList<int>{0x32, 0xF0, 0x32}));
    QVERIFY(!w.s().Modified);
    QCOMPARE(w.frm.keys().undoStack()->count(), steps);
  }

  void bytesAfterAMatchTurnTheKeyWrong() {
    // A key that sends more than its codes is not right.
    ShownWindow w;
    GiveTestCodes(w);
    w.click(w.c().chkTest);
    Strike(w, 'a');
    QTRY_COMPARE(w.key(1)->background(), QColor(96, 208, 96));
    for (const int code : {0x1C, 0xF0, 0x1C})
      w.control().AddKeyCode(static_cast<std::int16_t>(code));
    QTRY_COMPARE(w.key(1)->background(), QColor(232, 80, 80));
    QCOMPARE(w.c().lblTestCount->text(), Count(1, 1));
  }

  void keysWithoutCodesAreNotAskedFor() {
    ShownWindow w;
    w.setCodes(8, {0x32, 0xF0, 0x32});
    w.click(w.c().chkTest);
    Strike(w, 'b');
    QTRY_COMPARE(w.key(8)->background(), QColor(96, 208, 96));
    QCOMPARE(w.key(1)->background(), QColor(192, 192, 192));
  }

  void aMergedKeyIsOneKeyInColour() {
    ShownWindow w;
    w.frm.keys().MakeBlock(0, *tq780::layout::BlockOfSpan(2, 1));  // keys 1 and 8
    w.setCodes(w.frm.keys().CodeKey(0) + 1, {0x1C, 0xF0, 0x1C});   // the block's master
    w.click(w.c().chkTest);
    Strike(w, 'a');
    QTRY_COMPARE(w.key(1)->background(), QColor(96, 208, 96));
    QCOMPARE(w.key(8)->background(), QColor(96, 208, 96));
    QCOMPARE(w.c().lblTestCount->text(), Count(1, 0));
  }

  void nothingReachesTheLabelOfTheSelectedKey() {
    ShownWindow w;
    GiveTestCodes(w);
    w.leftClick(5);
    QVERIFY(w.c().txtLabel->hasFocus());
    w.click(w.c().chkTest);
    QVERIFY(!w.c().txtLabel->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.c().chkTest);
    Strike(w, 'a');
    QTRY_COMPARE(w.key(1)->background(), QColor(96, 208, 96));
    QCOMPARE(w.key(5)->text(), QString("5"));
    QVERIFY(w.codes(5).isEmpty());
    // A key clicked during the test takes nothing of what arrives either.
    w.leftClick(5);
    w.control().AddKeyCode(0x22);
    QVERIFY(w.codes(5).isEmpty());
  }

  void aNewTestStartsAgainFromTheFirstKey() {
    ShownWindow w;
    GiveTestCodes(w);
    w.click(w.c().chkTest);
    Strike(w, 'x');
    QTRY_COMPARE(w.key(1)->background(), QColor(232, 80, 80));
    w.click(w.c().chkTest);
    QVERIFY(!w.c().chkTest->isChecked());
    QVERIFY(!w.c().lblTestCount->isVisible());
    for (const KeyButton* key : w.c().chkKey) QCOMPARE(key->background(), QColor(192, 192, 192));
    QVERIFY(!w.control().CapKeyData());

    w.click(w.c().chkTest);
    QCOMPARE(w.c().lblTestCount->text(), Count(0, 0));
    Strike(w, 'a');
    QTRY_COMPARE(w.key(1)->background(), QColor(96, 208, 96));
    QCOMPARE(w.c().lblTestCount->text(), Count(1, 0));
  }

  void editEndsTheTest() {
    ShownWindow w;
    GiveTestCodes(w);
    w.click(w.c().chkTest);
    w.click(w.c().chkEdit);
    QVERIFY(!w.c().chkTest->isChecked());
    QVERIFY(w.control().CapKeyData());
  }
};

QTEST_MAIN(FrmProgProgramTest)
#include "frm_prog_program_test.moc"
