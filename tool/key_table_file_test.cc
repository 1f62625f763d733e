/*
 * Drives a whole FrmProg window with scripted dialogs and checks the key table files it writes and
 * reads in a temporary folder. GoodFile saves a valid file from a short-lived window; tests then
 * patch its bytes at 4 + 157 * index plus a field offset and load the result. PictureOf records
 * what a window shows, so a refused load can be proved to change nothing. Dialog answers are
 * queued before the command that uses them, and the messages shown are checked afterwards.
 */
#include <sys/resource.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <csignal>

#include "layout/files.h"
#include "layout/layout_file.h"
#include "tool/frm_prog.h"
#include "tool/key_button.h"
#include "tool/scripted_dialogs.h"
#include "tool/string_table.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the caller.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here returns only from this helper. The calling test is marked as failed but runs
// on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Leaves the control on the key it read; a caller that cares about the current key has to put it
// back.
QList<int> CodesOf(ControlHost& control, int key) {
  control.setKey(key);
  QList<int> codes;
  for (int j = 0; j < control.GetKeyCodeLen(); ++j) codes.append(control.GetKeyCode(j));
  return codes;
}

// AddKeyCode takes no key number, so setKey has to come first. The reset makes the given codes the
// key's whole list instead of an addition to it. The control stays on this key afterwards.
void SetCodes(ControlHost& control, int key, const QList<int>& codes) {
  control.setKey(key);
  control.ResetKey(key);
  for (int code : codes) control.AddKeyCode(code);
}

// What a window shows of its key table, to compare before and after.
struct Picture {
  QStringList captions;
  QList<QSize> sizes;
  QList<int> key_ids;
  QList<QList<int>> codes;
  bool sound = false;
  int speed = 0;
  QString title;
  QString file_title;
  // Compares each member, the window title included, so two pictures are equal only if nothing
  // recorded differs.
  bool operator==(const Picture&) const = default;
};

Picture PictureOf(FrmProg& window) {
  Picture p;
  for (const KeyButton* key : window.controls().chkKey) {
    p.captions.append(key->text());
    p.sizes.append(key->size());
    p.key_ids.append(window.keys().BlockOf(key->index()));
  }
  // Reading the codes moves the control through keys 1 to 84, so the current key is noted first
  // and set again after the loop. Without that, taking a picture would itself change the window.
  const int current = window.TQ780X().Key();
  for (int key = 1; key <= 84; ++key) p.codes.append(CodesOf(window.TQ780X(), key));
  window.TQ780X().setKey(current);
  p.sound = window.controls().chkBuzzer->isChecked();
  p.speed = window.controls().sidSpeed->value();
  p.title = ShownTitle(window);
  p.file_title = window.state().KeyFileTitle;
  return p;
}

// A small merged layout, as the editing commands leave it: keys 1 and 2 one above the
// other (key id 0), keys 10, 11, 17, 18 as a 2 x 2 block (master 17, the top-right key:
// key id 16).
void MergeSomeKeys(FrmProg& window) {
  // MakeBlock counts keys from 0, so 0 starts at key 1 and 9 at key 10. Key ids count the same
  // way: master 17 gives key id 16.
  window.keys().MakeBlock(0, tq780::layout::Block::k1x2);
  window.keys().MakeBlock(9, tq780::layout::Block::k2x2);
}

}  // namespace

class KeyTableFileTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves the whole run, so a file left by one test is still there for the next. Tests
  // that need a file to be absent use a name of their own.
  QTemporaryDir dir_;
  QString Path(const QString& name) { return dir_.filePath(name); }

  // Gives a file with label "A" and three codes on key 3, or an empty array when saving fails.
  // Callers that patch bytes at fixed offsets check for 13192 bytes first.
  QByteArray GoodFile() {
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    SetCodes(window.TQ780X(), 3, {0x1C, 0xF0, 0x1C});
    window.keys().SetLabel(2, "A");
    const QString path = Path("good.bin");
    if (!window.SaveKeyCode(path)) return {};
    return ReadAll(path);
  }

 private slots:
  // Qt Test calls this slot before the others and runs none of them if it fails.
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }

  void savedFileHasTheRecordLayout() {
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    QVERIFY2(window.TQ780X().created(), qPrintable(window.TQ780X().error()));
    window.controls().sidSpeed->setValue(20);
    SetCodes(window.TQ780X(), 84, {0x5A, 0xF0, 0x5A});
    MergeSomeKeys(window);
    const QString path = Path("layout.bin");
    // SetCodes left the control on key 84. Choosing key 7 here gives the check after the save a
    // position that the save itself would not end on by chance.
    window.TQ780X().setKey(7);
    QVERIFY(window.SaveKeyCode(path));
    const QByteArray bytes = ReadAll(path);
    QCOMPARE(bytes.size(), 13192);
    QCOMPARE(bytes.left(4), QByteArray("\xff\xff\x14\x00", 4));  // Sound checked, speed 20
    // Key 1: label "1", 1 x 2 units, key id 0, no codes.
    QCOMPARE(bytes.mid(4, 29),
             QByteArray("1\0                   \x01\x00\x02\x00\x00\x00\x00\x00", 29));
    // Key 10: 2 x 2 units, key id 16.
    QCOMPARE(bytes.mid(4 + 157 * 9 + 21, 6), QByteArray("\x02\x00\x02\x00\x10\x00", 6));
    // Key 84: its three codes, the other slots 0.
    const int last = 4 + 157 * 83;
    // Offset 25 in a key is its key id, -1 here, followed by the count 3 and the three codes.
    QCOMPARE(bytes.mid(last + 25, 10), QByteArray("\xff\xff\x03\x00\x5a\x00\xf0\x00\x5a\x00", 10));
    // Three codes end at 29 + 3 * 2 = 35, which leaves 157 - 35 = 122 bytes for the 61 unused
    // slots.
    QCOMPARE(bytes.mid(last + 35), QByteArray(122, '\0'));
    // The control is pointed back at the key it was on.
    QCOMPARE(window.TQ780X().Key(), 7);

    // The first word is -1 with the box checked and 0 without, so both states are saved.
    window.controls().chkBuzzer->setChecked(false);
    QVERIFY(window.SaveKeyCode(path));
    QCOMPARE(ReadAll(path).left(2), QByteArray("\0\0", 2));
  }

  void saveAndLoadRestoreEverything() {
    const QString path = Path("roundtrip.bin");
    Picture saved;
    {
      // The first window is gone before the second one opens, so the test carries over just the
      // file and the picture.
      ScriptedDialogs dialogs;
      FrmProg window(dialogs, CodePage("CP1252"));
      window.keys().SetLabel(0, "ABCDEFGHIJKLMNOPQRST");   // 20: with its NUL
      window.keys().SetLabel(1, "ABCDEFGHIJKLMNOPQRSTU");  // 21: fills the field
      window.keys().SetLabel(2, "");
      window.keys().SetLabel(3, "Caf\u00e9 && Bar");
      window.keys().SetLabel(4, "Two\nlines");
      MergeSomeKeys(window);
      QList<int> full;
      // 37 is odd, so the 64 values are all different and a swapped or lost slot shows. They wrap
      // within a byte: j = 7 gives 259 % 256 = 3. Together they fill every code slot of the key.
      for (int j = 0; j < 64; ++j) full.append((j * 37) % 256);
      SetCodes(window.TQ780X(), 1, {0x16});
      SetCodes(window.TQ780X(), 2, {0x1E, 0xF0, 0x1E});  // a covered key keeps its codes
      SetCodes(window.TQ780X(), 17, full);
      SetCodes(window.TQ780X(), 84, {0xE0, 0x75, 0xE0, 0xF0, 0x75});
      window.controls().chkBuzzer->setChecked(false);
      window.controls().sidSpeed->setValue(7);
      QVERIFY(window.SaveKeyCode(path));
      saved = PictureOf(window);
    }
    // Key 5's line break is stored as CR LF.
    QCOMPARE(ReadAll(path).mid(4 + 157 * 4, 11), QByteArray("Two\r\nlines\0", 11));

    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    // An open label editor, a checked key and text in the monitor are set up first. The load has
    // to clear the first two and leave the third alone.
    window.controls().txtLabel->show();
    window.controls().chkKey[30]->setChecked(true);
    window.controls().txtKeyCode->setPlainText("12 ");
    QVERIFY(window.LoadKeyCode(path));
    Picture loaded = PictureOf(window);
    loaded.title = saved.title;
    QCOMPARE(loaded.captions, saved.captions);
    QCOMPARE(loaded.sizes, saved.sizes);
    QCOMPARE(loaded.key_ids, saved.key_ids);
    QCOMPARE(loaded.codes, saved.codes);
    QCOMPARE(loaded.sound, false);
    QCOMPARE(loaded.speed, 7);
    QCOMPARE(window.controls().chkKey[1]->text(), QString("ABCDEFGHIJKLMNOPQRSTU"));
    QCOMPARE(window.controls().chkKey[2]->text(), QString());
    // After a load: nothing selected, no editor, no current key, the monitor as it was.
    for (const KeyButton* key : window.controls().chkKey) QVERIFY(!key->isChecked());
    QVERIFY(window.controls().txtLabel->isHidden());
    QCOMPARE(window.TQ780X().Key(), 0);
    QCOMPARE(window.controls().txtKeyCode->toPlainText(), QString("12 "));
    QVERIFY(!window.state().Loading);
    // Blocks stand above the keys they cover.
    const QWidget* top = window.childAt(window.controls().chkKey[17]->geometry().center());
    // Key 18, index 17, is covered by the block drawn by key 10, index 9. The child found at the
    // centre of key 18 must therefore be key 10's button.
    QCOMPARE(top, window.controls().chkKey[9]);
  }

  void loadingSendsTheOptionsAndLeavesNoChange() {
    const QString state = Path("keyboard.json");
    // The settings checked at the end are read from this file, so its path has to be in the
    // environment before the window sends them.
    qputenv("TQ780_SIM_STATE", state.toUtf8());
    QByteArray bytes = GoodFile();
    QCOMPARE(bytes.size(), 13192);
    bytes[0] = 1;  // a first word of 1 counts as Sound checked
    bytes[1] = 0;
    // This is the low byte of the speed word. The high byte is already 0, as speeds in a valid
    // file end at 63.
    bytes[2] = 10;
    const QString path = Path("options.bin");
    WriteAll(path, bytes);

    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    // The box and the changed mark start opposite to what is expected, so the checks pass only if
    // the load sets both.
    window.controls().chkBuzzer->setChecked(false);
    window.SetModified(true);
    QVERIFY(window.LoadKeyCode(path));
    // The environment belongs to the whole process, so the path would otherwise carry over into
    // later tests.
    qputenv("TQ780_SIM_STATE", "");
    QVERIFY(window.controls().chkBuzzer->isChecked());
    QCOMPARE(window.controls().sidSpeed->value(), 10);
    QVERIFY(!window.state().Modified);
    // The Sound box and the slider reached the keyboard: buzzer on, delay 63 - 10.
    const QJsonObject settings =
        QJsonDocument::fromJson(ReadAll(state)).object().value("settings").toObject();
    // A setting that was not sent reads as -1 and cannot pass for the expected 0.
    QCOMPARE(settings.value("2").toInt(-1), 0);
    QCOMPARE(settings.value("3").toInt(-1), 53);
    // The codes added while loading do not show in the monitor.
    QVERIFY(window.controls().txtKeyCode->toPlainText().isEmpty());
  }

  void chineseLabelsRoundTrip_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("stored");
    // The "1" is a separate literal because a hex escape takes in every hex digit after it:
    // "\xe41" would be one escape, too large for a byte. Two characters of two bytes, the "1" and
    // the NUL make 6 bytes.
    QTest::newRow("Big5") << "CP950" << QString("按鍵1")
                          << QByteArray(
                                 "\xab\xf6\xc1\xe4"
                                 "1\0",
                                 6);
    QTest::newRow("GBK") << "CP936" << QString("按键1")
                         << QByteArray(
                                "\xb0\xb4\xbc\xfc"
                                "1\0",
                                6);
    // Eleven double-byte characters: the eleventh would be cut in half, so it goes.
    QTest::newRow("cut between characters")
        << "CP950" << QString("按鍵按鍵按鍵按鍵按鍵按")
        << QByteArray(
               "\xab\xf6\xc1\xe4\xab\xf6\xc1\xe4\xab\xf6\xc1\xe4\xab\xf6\xc1\xe4"
               "\xab\xf6\xc1\xe4\0",
               21);
  }
  void chineseLabelsRoundTrip() {
    QFETCH(QString, codePage);
    QFETCH(QString, label);
    QFETCH(QByteArray, stored);
    const QString path = Path("chinese.bin");
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage(codePage));
    window.keys().SetLabel(6, label);
    QVERIFY(window.SaveKeyCode(path));
    QCOMPARE(ReadAll(path).mid(4 + 157 * 6, stored.size()), stored);
    // Another label goes in before the load, so the old text can come back only from the file.
    window.keys().SetLabel(6, "x");
    QVERIFY(window.LoadKeyCode(path));
    // Ten double-byte characters take 20 bytes and the NUL the 21st, so of the eleven just ten
    // return. The short labels are not changed by left(10).
    QCOMPARE(window.controls().chkKey[6]->text(), label.left(10));
  }

  // What the window saves goes through the text layout file and back byte for byte.
  void savedFileGoesThroughTheLayoutFile_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("label");
    QTest::newRow("1252") << "CP1252" << QString("Caf\u00e9 && Bar");
    QTest::newRow("950") << "CP950" << QString("按鍵按鍵按鍵按鍵按鍵按");
    QTest::newRow("936") << "CP936" << QString("按键\n总计");
  }
  void savedFileGoesThroughTheLayoutFile() {
    QFETCH(QString, codePage);
    QFETCH(QString, label);
    const QString path = Path("through.bin");
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage(codePage));
    window.keys().SetLabel(3, label);
    // Key 2 fills its field without a NUL and key 3 is empty, the two ends of what a label can be.
    window.keys().SetLabel(1, "ABCDEFGHIJKLMNOPQRSTU");
    window.keys().SetLabel(2, "");
    MergeSomeKeys(window);
    SetCodes(window.TQ780X(), 2, {0x1E, 0xF0, 0x1E});  // covered
    SetCodes(window.TQ780X(), 17, {0x5A, 0xF0, 0x5A});
    window.controls().chkBuzzer->setChecked(false);
    window.controls().sidSpeed->setValue(7);
    QVERIFY(window.SaveKeyCode(path));
    const QByteArray saved = ReadAll(path);
    const std::vector<uint8_t> bytes(saved.begin(), saved.end());

    const tq780::layout::CodePage page(codePage.toStdString());
    // The chain runs from record to layout, to text, to layout and back to record. It must use the
    // window's code page at both ends, or the label bytes would differ. ReadLayoutText returns its
    // error text, so an empty string means success.
    const tq780::layout::ReadResult read = tq780::layout::ReadKeyTable(bytes, "through.bin", page);
    QVERIFY2(read.ok(), read.error.c_str());
    const std::string text = tq780::layout::WriteLayoutText(read.layout);
    tq780::layout::Layout back;
    QCOMPARE(tq780::layout::ReadLayoutText(text, "through.toml", &back), std::string());
    std::vector<uint8_t> again;
    QVERIFY(tq780::layout::WriteKeyTable(back, "through.bin", page, &again).ok());
    QVERIFY2(again == bytes, text.c_str());
  }

  // A layout file saved by the window names the window's code page, or one a layout file can
  // name when the window's is another (UTF-8): the file must read back, with a .bin loaded too.
  void savedLayoutFileNamesACodePageItCanRead_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("named");
    QTest::newRow("950") << "CP950"
                         << "cp950";
    QTest::newRow("936") << "CP936"
                         << "cp936";
    QTest::newRow("UTF-8") << "UTF-8"
                           << "cp1252";
  }
  void savedLayoutFileNamesACodePageItCanRead() {
    QFETCH(QString, codePage);
    QFETCH(QString, named);
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage(codePage));
    window.keys().SetLabel(3, "Total");
    QVERIFY(window.SaveKeyCode(Path("named.bin")));
    // The first round saves the labels as edited, the second as loaded from the .bin file, since a
    // label may then come with stored bytes of its own.
    for (const bool loaded : {false, true}) {
      if (loaded) QVERIFY(window.LoadKeyCode(Path("named.bin")));
      // The ending of the name picks the format: the same call writes a record for .bin and text
      // for .toml.
      QVERIFY(window.SaveKeyCode(Path("named.toml")));
      tq780::layout::Layout back;
      QCOMPARE(tq780::layout::ReadLayoutText(ReadAll(Path("named.toml")).toStdString(),
                                             "named.toml", &back),
               std::string());
      QCOMPARE(QString::fromStdString(back.codepage), named);
      QCOMPARE(back.keys[3].label, std::string("Total"));
    }
  }

  // A file made under another code page: labels nobody edited keep their bytes; an edited
  // one that the code page cannot hold is refused, never stored as "?".
  void foreignCodePageRoundTrip_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("label");
    // 0x81 and 0x8D stand for no character in Windows-1252, so this label could not be rebuilt
    // from decoded text.
    QTest::newRow("GBK under English") << "CP1252" << QByteArray("\x81\x40\x8d\x41", 4);
    // In code page 950, 0xE9 is the first half of a character; with the NUL after it, the second
    // half is missing.
    QTest::newRow("1252 under Traditional Chinese") << "CP950" << QByteArray("Caf\xe9");
  }
  void foreignCodePageRoundTrip() {
    QFETCH(QString, codePage);
    QFETCH(QByteArray, label);
    QByteArray bytes = GoodFile();
    // As many bytes are replaced as are put in, so later fields keep their offsets. Index 5 is key
    // 6, at 4 + 157 * 5 = 789.
    bytes.replace(4 + 157 * 5, label.size() + 1, label + QByteArray(1, '\0'));
    const QString path = Path("foreign.bin");
    WriteAll(path, bytes);

    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage(codePage));
    QVERIFY(window.LoadKeyCode(path));
    window.keys().SetLabel(2, "B");  // another key edited
    const QString again = Path("again.bin");
    QVERIFY(window.SaveKeyCode(again));
    QByteArray expected = bytes;
    // GoodFile labelled key 3 "A", so the edit changes this one byte. Any other difference means
    // an untouched label was encoded again.
    expected[4 + 157 * 2] = 'B';
    QCOMPARE(ReadAll(again), expected);

    // The added "!" makes key 6 an edited label, which has to be encoded in the window's code
    // page. That fails, and the file from the previous save must stay as it was.
    window.keys().SetLabel(5, window.keys().label(5) + "!");
    window.SetModified(true);
    QVERIFY(!window.SaveKeyCode(again));
    QCOMPARE(ReadAll(again), expected);
    QVERIFY(window.state().Modified);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].text.contains("The label of key 6 holds"),
             qPrintable(dialogs.shown[0].text));
    QVERIFY2(dialogs.shown[0].text.contains(codePage), qPrintable(dialogs.shown[0].text));
  }

  void editedLabelOutsideTheCodePageIsRefused() {
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    window.keys().SetLabel(0, "按");
    const QString path = Path("never.bin");
    QVERIFY(!window.SaveKeyCode(path));
    // The refusal has to come before a file is created, or an empty one would be left behind.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].text.contains("The label of key 1 holds \u201c按\u201d"),
             qPrintable(dialogs.shown[0].text));
  }

  void badFilesAreRefused_data() {
    QTest::addColumn<int>("offset");  // where the fault is written; -1 a short file
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("problem");
    const int key5 = 4 + 157 * 4;
    QTest::newRow("short") << -1 << QByteArray() << "holds 13191 bytes";
    QTest::newRow("span 0") << key5 + 21 << QByteArray("\0\0", 2) << "Key 5 has a size";
    QTest::newRow("span 3") << key5 + 23 << QByteArray("\x03\0", 2) << "Key 5 has a size";
    QTest::newRow("count 65") << key5 + 27 << QByteArray("\x41\0", 2) << "Key 5 has a code count";
    // The count is raised to 1 together with the code, because slots past the count are not
    // checked. The bytes 00 01 make 256, one above the highest code.
    QTest::newRow("code 256") << key5 + 27 << QByteArray("\x01\0\x00\x01", 4)
                              << "Key 5 has a code outside";
    // 0x54 is 84, one past 83, the key id of the last key.
    QTest::newRow("key id 84") << key5 + 25 << QByteArray("\x54\0", 2) << "Key 5 has a key id";
    QTest::newRow("key id -2") << key5 + 25 << QByteArray("\xfe\xff", 2) << "Key 5 has a key id";
    // Each field in range, the keyboard impossible.
    const int key84 = 4 + 157 * 83;
    // The key id 0x53 is 83, key 84 itself, so that field is fine; the last key has no room for a
    // 2 x 2 block.
    QTest::newRow("key 84 spans 2 x 2")
        << key84 + 21 << QByteArray("\x02\0\x02\0\x53\0", 6) << "Key 84 is a merged key";
    // Key id 0 points at key 1, which is a single key in the good file and so heads no block.
    QTest::newRow("key id of a key with no block")
        << key5 + 25 << QByteArray("\x00\0", 2) << "Key 5 names a merged key";
    // 0x40 is 64, one above the highest speed.
    QTest::newRow("speed 64") << 2 << QByteArray("\x40\0", 2) << "speed of the file is outside";
    QTest::newRow("speed -1") << 2 << QByteArray("\xff\xff", 2) << "speed of the file is outside";
  }
  void badFilesAreRefused() {
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(QString, problem);
    QByteArray bytes = GoodFile();
    QCOMPARE(bytes.size(), 13192);
    if (offset < 0) {
      bytes.chop(1);
    } else {
      // The new bytes take the place of equally many old ones, so the file keeps its full length
      // and is refused for its content.
      bytes.replace(offset, value.size(), value);
    }
    const QString path = Path("bad.bin");
    WriteAll(path, bytes);

    ScriptedDialogs dialogs;
    dialogs.files = {ScriptedDialogs::Chosen(path)};
    FrmProg window(dialogs, CodePage("CP1252"));
    // These values differ from those in the file, so even a load that stops halfway would show in
    // the comparison.
    window.keys().SetLabel(4, "Kept");
    SetCodes(window.TQ780X(), 5, {0x2E});
    window.controls().chkBuzzer->setChecked(false);
    window.SetModified(true);
    window.controls().txtLabel->show();
    const Picture before = PictureOf(window);
    dialogs.answers = {QMessageBox::No};  // the unsaved changes are not saved first
    window.LoadCommand();
    QCOMPARE(PictureOf(window), before);
    QVERIFY(window.state().Modified);
    QVERIFY(!window.state().Loading);
    QVERIFY(!window.controls().txtLabel->isHidden());
    // Two messages are expected in this order: the question about unsaved changes, then the reason
    // for the refusal.
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[0].text, ResText(123));
    QVERIFY2(dialogs.shown[1].text.contains(path), qPrintable(dialogs.shown[1].text));
    QVERIFY2(dialogs.shown[1].text.contains(problem), qPrintable(dialogs.shown[1].text));
    QCOMPARE(dialogs.shown[1].title, QString("TQ780 Program Kit"));
  }

  void unreadablePathIsRefused() {
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    const Picture before = PictureOf(window);
    QVERIFY(!window.LoadKeyCode(dir_.path()));  // a folder, not a file
    QCOMPARE(PictureOf(window), before);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains("The file cannot be"));
  }

  void loadAndSaveCommands() {
    const QString other = Path("elsewhere");
    QVERIFY(QDir().mkpath(other));
    const QString path = other + "/shop.bin";
    WriteAll(path, GoodFile());

    ScriptedDialogs dialogs;
    // The entries are used up in order. Three go to LoadCommand: cancelled, a name without a file,
    // shop.bin. Two go to SaveCommand: cancelled, copy.bin.
    dialogs.files = {ScriptedDialogs::Cancelled(), ScriptedDialogs::Chosen(Path("none.bin")),
                     ScriptedDialogs::Chosen(path), ScriptedDialogs::Cancelled(),
                     ScriptedDialogs::Chosen(Path("copy.bin"))};
    FrmProg window(dialogs, CodePage("CP1252"));
    window.keys().SetLabel(2, "changed");
    window.SetModified(false);  // nothing to ask about before loading
    // A cancelled dialog and a name with no file behind it change nothing.
    window.LoadCommand();
    window.LoadCommand();
    QCOMPARE(window.controls().chkKey[2]->text(), QString("changed"));
    QCOMPARE(ShownTitle(window), QString("TQ780 Program Kit"));
    // A name with no file behind it is passed over without a message too.
    QVERIFY(dialogs.shown.isEmpty());

    window.LoadCommand();
    QCOMPARE(window.controls().chkKey[2]->text(), QString("A"));
    QCOMPARE(window.state().KeyFileTitle, QString("shop.bin"));
    QCOMPARE(ShownTitle(window), QString("TQ780 Program - shop.bin"));

    // The save dialog opens in the loaded file's folder, offering its name.
    window.SetModified(true);
    window.SaveCommand();
    // Three load dialogs came before, so the save dialog is the fourth, at index 3.
    QCOMPARE(dialogs.file_dialogs.size(), 4);
    QCOMPARE(dialogs.file_dialogs[3].folder, QFileInfo(path).absolutePath());
    QVERIFY(dialogs.file_dialogs[3].folder != QCoreApplication::applicationDirPath());
    QCOMPARE(dialogs.file_dialogs[3].file_name, QString("shop.bin"));
    QCOMPARE(dialogs.file_dialogs[3].filter, QString("Key Data (*.bin);;Layout file (*.toml)"));
    QVERIFY(window.state().Modified);  // cancelled: nothing written
    QVERIFY(!QFile::exists(Path("copy.bin")));

    window.SaveCommand();
    // Nothing was edited after the load, so the copy must equal the loaded file byte for byte.
    QCOMPARE(ReadAll(Path("copy.bin")), ReadAll(path));
    QVERIFY(!window.state().Modified);
    QCOMPARE(window.state().KeyFileTitle, QString("copy.bin"));
    QCOMPARE(ShownTitle(window), QString("TQ780 Program - copy.bin"));
  }

  // The link stays at the end of whatever caption the window is given.
  void captionsNameTheLink() {
    const QString path = Path("linked.bin");
    {
      ScriptedDialogs dialogs;
      FrmProg window(dialogs, CodePage("CP1252"));
      QVERIFY(window.SaveKeyCode(path));
    }
    ScriptedDialogs dialogs;
    dialogs.files = {ScriptedDialogs::Chosen(path)};
    FrmProg window(dialogs, CodePage("CP1252"));
    // The link is named before the load, so the second check shows that a new caption keeps it.
    window.SetLinkName("serio0");
    QCOMPARE(ShownTitle(window), QString("TQ780 Program Kit \u2014 serio0"));
    window.LoadCommand();
    QCOMPARE(ShownTitle(window), QString("TQ780 Program - linked.bin \u2014 serio0"));
  }

  void failedSaveKeepsTheOldFile() {
    const QString path = Path("kept.bin");
    const QByteArray old = GoodFile();
    WriteAll(path, old);
    ScriptedDialogs dialogs;
    dialogs.files = {ScriptedDialogs::Chosen(path)};
    FrmProg window(dialogs, CodePage("CP1252"));
    window.keys().SetLabel(0, "new");
    window.SetModified(true);

    // A file size limit makes the write itself fail, whoever runs the test.
    rlimit saved_limit;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    rlimit small = saved_limit;
    // 4096 bytes is less than the 13192 of a record, so the write cannot finish. Only the soft
    // limit goes down; the hard limit stays, which lets the test raise it again.
    small.rlim_cur = 4096;
    // By default this signal ends the process. Ignored, it lets the write return an error that the
    // window can report.
    auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    window.SaveCommand();
    // Both are put back before the checks, because a failed check leaves the function at once and
    // would keep the limit for later tests. The limit goes first, while the signal is still
    // ignored.
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, saved_handler);

    QCOMPARE(ReadAll(path), old);
    QVERIFY(window.state().Modified);
    // Not saved: the caption keeps its unsaved mark and its name.
    QCOMPARE(ShownTitle(window), QString("TQ780 Program Kit*"));
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains(path));
    QVERIFY(dialogs.shown[0].text.contains("The file cannot be written"));
    // The pattern and the hidden files are there to catch a partly written file left beside the
    // old one under a longer name.
    QCOMPARE(QDir(dir_.path()).entryList({"kept.bin*"}, QDir::Files | QDir::Hidden),
             QStringList{"kept.bin"});
  }
};

// The tests create real widgets, so they need a full QApplication.
QTEST_MAIN(KeyTableFileTest)
#include "key_table_file_test.moc"
