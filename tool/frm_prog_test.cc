/*
 * Exercises the key programming window through its state, controls and close handling, with
 * message and file dialogs answered from a script instead of by a user. A window test builds its
 * own window over its own ScriptedDialogs, acts on it, then compares the window with what the
 * dialogs recorded. A slot with a twin ending in _data runs once for each row the twin adds. The
 * tests share one temporary folder, the installed string table and the process environment, so the
 * table is set again before each run and file names are kept apart.
 */
#include "tool/frm_prog.h"

#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "tool/key_button.h"
#include "tool/scripted_dialogs.h"
#include "tool/string_table.h"
#include "tool/test_setup.h"

using namespace tq780::tool;

// Lets the enum travel through QTest's data columns, which store their values as QVariant. The
// macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// Filled by position in TextsOf. All the fields are strings, so two swapped entries still compile
// and show up only as a failed comparison: keep the order here and in the three lists the same.
struct Texts {
  QString caption, load, save, clear, edit, download, test, frame, sound, speed;
  QString loadTip, saveTip, clearTip, editTip, downloadTip, keyTip, speedTip;
};

// Holds the expected texts apart from the string table under test, so a wording changed in the
// table has to be changed here too.
Texts TextsOf(UiLanguage language) {
  switch (language) {
    case UiLanguage::kTraditionalChinese:
      return {"TQ780 程式化工具",
              "讀檔",
              "存檔",
              "清除",
              "程式化",
              "下載",
              "測試",
              "TQ780其它設定",
              "按鍵聲",
              "<<慢 速度 快>>",
              "從檔案中讀取按鍵定義表",
              "將按鍵定義表存入檔案中",
              "清除按鍵定義,若沒指定按鍵則全部清除",
              "編輯按鍵定義",
              "將編輯的按鍵定義下載至TQ780中",
              "按滑鼠左鍵為設定標籤,右鍵則為佈置按鍵",
              "調至左方為慢速,右方為快速"};
    case UiLanguage::kSimplifiedChinese:
      return {"TQ780 程式化工具",
              "读档",
              "存档",
              "清除",
              "程式化",
              "下载",
              "测试",
              "TQ780其它设定",
              "按键声",
              "<<慢 速度 快>>",
              "从档案中读取按键定义表",
              "将按键定义表存入档案中",
              "清除按键定义，若没指定按键则全部清除",
              "编辑按键定义",
              "将编辑的按键定义下载至TQ780中",
              "按滑鼠左键为设定标签，右键则为布置按键",
              "调至左方为慢速，右方为快速"};
    // English leaves the switch for the return below it, which also gives the function a result on
    // every path.
    case UiLanguage::kEnglish:
      break;
  }
  return {"TQ780 Program Kit",
          "Load",
          "Save",
          "Clear",
          "Program",
          "Download",
          "Test",
          "TQ780 Option",
          "K/B Beep",
          "<<Slow Speed Fast>>",
          "Read Key Code Table From File",
          "Save Key Code Table To File",
          "Clear key definition,All keys clear ,If not appoint",
          "Edit key press ,and record the key code",
          "Program TQ780 after key defined",
          "Press mouse left button for label, right button for layout",
          "Move left for slow speed, right for fast speed"};
}

}  // namespace

class FrmProgTest : public QObject {
  Q_OBJECT

 private:
  // Lives as long as the test object and is removed with its contents at the end, so files written
  // by one test are still there for the next.
  QTemporaryDir dir_;

  bool Closes(FrmProg& window) {
    QCloseEvent event;
    // Delivers the event straight to the window and returns once it is handled. Unlike close(),
    // this does not hide the window. A new event starts out accepted, so a false result means that
    // the handler refused it.
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
  }

 private slots:
  // A failure here makes Qt Test skip all the test functions.
  void initTestCase() { QVERIFY(SetUpToolTests(dir_)); }
  // Qt Test calls this before every test function and every data row, so a language installed by
  // localizedTexts does not carry over.
  void init() { InstallStringTable(UiLanguage::kEnglish); }

  void keyGridAtStart() {
    // Declared before the window, so it is destroyed after it and can still be read once the
    // window has used it.
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    QVERIFY2(window.TQ780X().created(), qPrintable(window.TQ780X().error()));
    QCOMPARE(window.state().KeyWidth, int16_t(42));
    QCOMPARE(window.state().KeyHeight, int16_t(42));
    const auto& keys = window.controls().chkKey;
    // Numbered down each column, then on to the next column.
    struct {
      // Key n stands in column (n - 1) / 7 and row (n - 1) % 7, 42 pixels apart starting from 5.
      // For key 78 that is column 11, row 0: left 5 + 11 * 42 = 467, top 5. The six keys are the
      // top and bottom of the first, second and last columns.
      int number, left, top;
    } corners[] = {{1, 5, 5}, {7, 5, 257}, {8, 47, 5}, {14, 47, 257}, {78, 467, 5}, {84, 467, 257}};
    for (const auto& corner : corners) {
      QCOMPARE(keys[corner.number - 1]->geometry(), QRect(corner.left, corner.top, 42, 42));
    }
    for (int i = 0; i < 84; ++i) {
      QCOMPARE(keys[i]->text(), QString::number(i + 1));
      QCOMPARE(window.keys().BlockOf(i), -1);
      QVERIFY(keys[i]->isCheckable());
      QVERIFY(!keys[i]->isChecked());
    }
    // The grid ends above the "Key Code" label.
    QVERIFY(keys[83]->geometry().bottom() < window.controls().Label1->geometry().top());
    QCOMPARE(window.TQ780X().Key(), 1);
    QCOMPARE(window.state().KeyFileTitle, QString("TQ780"));
    QVERIFY(!window.state().Modified);
    QVERIFY(window.state().KeyReleased);
  }

  void controlsAtTheirPlaces() {
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    const FrmProgControls& c = window.controls();
    QCOMPARE(window.size(), QSize(514, 431));
    // Equal limits mean that the user cannot resize the window, which the fixed coordinates below
    // rely on.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(c.Label1->geometry(), QRect(4, 304, 157, 17));
    QCOMPARE(c.txtKeyCode->geometry(), QRect(4, 320, 157, 109));
    QCOMPARE(c.cmdLoad->geometry(), QRect(168, 308, 60, 58));
    QCOMPARE(c.cmdSave->geometry(), QRect(168, 370, 60, 58));
    QCOMPARE(c.cmdReset->geometry(), QRect(232, 308, 60, 58));
    QCOMPARE(c.chkEdit->geometry(), QRect(232, 370, 60, 58));
    QCOMPARE(c.chkProg->geometry(), QRect(296, 308, 60, 58));
    QCOMPARE(c.chkTest->geometry(), QRect(296, 370, 60, 58));
    QCOMPARE(c.Frame1->geometry(), QRect(360, 304, 145, 109));
    QCOMPARE(c.chkBuzzer->parentWidget(), c.Frame1);
    // Relative to Frame1, its parent, not to the window: in the window it starts at 360 + 22, 304
    // + 20.
    QCOMPARE(c.chkBuzzer->geometry(), QRect(22, 20, 113, 21));
    QCOMPARE(c.Label2->geometry(), QRect(4, 52, 133, 21));
    QCOMPARE(c.sidSpeed->geometry(), QRect(16, 72, 117, 27));
    QCOMPARE(c.prbProg->geometry(), QRect(360, 416, 145, 13));
    QCOMPARE(c.txtLabel->geometry(), QRect(64, 440, 85, 37));
    // Out of reach below the client area.
    QCOMPARE(c.cmdCapture->geometry(), QRect(232, 440, 56, 56));
    QCOMPARE(c.cmdProgram->geometry(), QRect(296, 440, 56, 56));
    QVERIFY(c.cmdCapture->geometry().top() > window.height());

    QVERIFY(c.chkEdit->isCheckable() && c.chkProg->isCheckable() && c.chkTest->isCheckable());
    QVERIFY(!c.cmdLoad->isCheckable());
    QVERIFY(c.txtKeyCode->isReadOnly());
    QVERIFY(c.txtLabel->isHidden());
    QVERIFY(c.chkBuzzer->isChecked());
    QCOMPARE(c.sidSpeed->minimum(), 0);
    QCOMPARE(c.sidSpeed->maximum(), 63);
    QCOMPARE(c.sidSpeed->singleStep(), 1);
    QCOMPARE(c.sidSpeed->pageStep(), 5);
    QCOMPARE(c.prbProg->minimum(), 0);
    // The range 0 to 83 matches the zero-based indexes of the 84 keys.
    QCOMPARE(c.prbProg->maximum(), 83);
  }

  void localizedTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("fontFamily");
    QTest::newRow("en_US") << "en_US.UTF-8" << UiLanguage::kEnglish << "Arial";
    // A language without a table of its own falls back to English.
    QTest::newRow("de_DE") << "de_DE.UTF-8" << UiLanguage::kEnglish << "Arial";
    QTest::newRow("zh_TW") << "zh_TW.UTF-8" << UiLanguage::kTraditionalChinese << "新細明體";
    // No font in the Simplified table: the English one serves.
    QTest::newRow("zh_CN") << "zh_CN.UTF-8" << UiLanguage::kSimplifiedChinese << "Arial";
  }
  void localizedTexts() {
    QFETCH(QString, locale);
    QFETCH(UiLanguage, language);
    QFETCH(QString, fontFamily);
    // These take precedence over LANG, so one left over from the tester's session would decide the
    // language instead of the row.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) qunsetenv(variable);
    qputenv("LANG", locale.toUtf8());
    QCOMPARE(UiLanguageFromEnvironment(), language);
    // Replaces the English table from init() and must come before the window is built, as the
    // texts are compared right after construction.
    InstallStringTable(UiLanguageFromEnvironment());
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    const FrmProgControls& c = window.controls();
    const Texts t = TextsOf(language);
    QCOMPARE(ShownTitle(window), t.caption);
    QCOMPARE(c.cmdLoad->text(), t.load);
    QCOMPARE(c.cmdSave->text(), t.save);
    QCOMPARE(c.cmdReset->text(), t.clear);
    // The Edit toggle reads "Program" and the Program toggle "Download".
    QCOMPARE(c.chkEdit->text(), t.edit);
    QCOMPARE(c.cmdCapture->text(), t.edit);
    QCOMPARE(c.chkProg->text(), t.download);
    QCOMPARE(c.cmdProgram->text(), t.download);
    QCOMPARE(c.chkTest->text(), t.test);
    QCOMPARE(c.Frame1->title(), t.frame);
    QCOMPARE(c.chkBuzzer->text(), t.sound);
    QCOMPARE(c.Label2->text(), t.speed);
    // The same in every language, which is why Texts has no field for it.
    QCOMPARE(c.Label1->text(), QString("Key Code"));

    // The buttons with keys name them after their tooltips.
    QCOMPARE(c.cmdLoad->toolTip(), t.loadTip + " (Ctrl+O)");
    QCOMPARE(c.cmdSave->toolTip(), t.saveTip + " (Ctrl+S, Ctrl+Shift+S)");
    QCOMPARE(c.cmdReset->toolTip(), t.clearTip);
    QCOMPARE(c.chkEdit->toolTip(), t.editTip);
    QCOMPARE(c.cmdCapture->toolTip(), t.editTip);
    QCOMPARE(c.chkProg->toolTip(), t.downloadTip);
    QCOMPARE(c.cmdProgram->toolTip(), t.downloadTip);
    QCOMPARE(c.Label2->toolTip(), t.speedTip);
    QCOMPARE(c.sidSpeed->toolTip(), t.speedTip);
    QVERIFY(c.chkTest->toolTip().isEmpty());
    for (const KeyButton* key : c.chkKey) {
      // The Menu key as the language names it.
      QCOMPARE(key->toolTip(), t.keyTip + " (" +
                                   QKeySequence(Qt::Key_Menu).toString(QKeySequence::NativeText) +
                                   ", Shift+F10)");
      QCOMPARE(key->font().family(), fontFamily);
    }
    // Every control takes the window font.
    QCOMPARE(window.font().family(), fontFamily);
    // pixelSize() gives -1 for a font sized in points, so this also proves that the window font
    // was set in pixels.
    QCOMPARE(window.font().pixelSize(), 13);  // 10 points at the design resolution
    QCOMPARE(c.txtKeyCode->font(), window.font());
    QCOMPARE(c.chkBuzzer->font(), window.font());
    // Key buttons keep their numbers in every language.
    QCOMPARE(c.chkKey[41]->text(), QString("42"));
  }

  void closingUnmodifiedAsksNothing() {
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    QVERIFY(Closes(window));
    QVERIFY(dialogs.shown.isEmpty());
  }

  void closingRefusedWhileEditOrDownloadIsOn_data() {
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit") << true;
    QTest::newRow("Download") << false;
  }
  void closingRefusedWhileEditOrDownloadIsOn() {
    QFETCH(bool, edit);
    ScriptedDialogs dialogs;
    FrmProg window(dialogs, CodePage("CP1252"));
    // With changes pending, a close would normally ask about saving. That no dialog appears shows
    // that the toggle refuses the close before the question comes up.
    window.SetModified(true);
    QToolButton* toggle = edit ? window.controls().chkEdit : window.controls().chkProg;
    // setChecked() emits toggled() but not clicked(), so only handlers of the former run.
    toggle->setChecked(true);
    QVERIFY(!Closes(window));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(dialogs.file_dialogs.isEmpty());
    toggle->setChecked(false);
  }

  void closingWithChanges_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes, file chosen") << int(QMessageBox::Yes) << true << true << true;
    // Backing out of the file dialog counts as backing out of the close: the window stays and the
    // changes with it.
    QTest::newRow("Yes, dialog cancelled") << int(QMessageBox::Yes) << false << false << false;
    QTest::newRow("No") << int(QMessageBox::No) << false << true << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false << false;
  }
  void closingWithChanges() {
    QFETCH(int, answer);
    QFETCH(bool, chooseFile);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // Named after the row, so a file saved by one row cannot satisfy the exists() check of
    // another.
    const QString path =
        dir_.filePath(QStringLiteral("unload-%1.bin").arg(QTest::currentDataTag()));
    ScriptedDialogs dialogs;
    dialogs.answers = {QMessageBox::StandardButton(answer)};
    // The No and Cancel rows script a cancelled file dialog as well, but must not reach it: the
    // count below expects none for them.
    dialogs.files = {chooseFile ? ScriptedDialogs::Chosen(path) : ScriptedDialogs::Cancelled()};
    FrmProg window(dialogs, CodePage("CP1252"));
    window.SetModified(true);
    window.keys().SetLabel(4, "Total");

    QCOMPARE(Closes(window), closes);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QString("TQ780 Program Kit"));
    QCOMPARE(dialogs.shown[0].text, QString("Do you forget to save file!!Save it?"));
    QCOMPARE(dialogs.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(dialogs.shown[0].icon, QMessageBox::Question);
    QCOMPARE(dialogs.file_dialogs.size(), answer == QMessageBox::Yes ? 1 : 0);
    if (!dialogs.file_dialogs.isEmpty()) {
      QCOMPARE(dialogs.file_dialogs[0].filter, QString("Key Data (*.bin);;Layout file (*.toml)"));
      QCOMPARE(dialogs.file_dialogs[0].folder, QCoreApplication::applicationDirPath());
      QCOMPARE(dialogs.file_dialogs[0].file_name, QString("TQ780"));
    }
    QCOMPARE(QFile::exists(path), saved);
    // After No the window closes with Modified still set, since giving up the changes is not a
    // save.
    QCOMPARE(window.state().Modified, !saved);
    // Saving on the way out changes neither the file title nor the caption's name; the
    // unsaved mark goes only with a save.
    QCOMPARE(window.state().KeyFileTitle, QString("TQ780"));
    QCOMPARE(ShownTitle(window),
             saved ? QString("TQ780 Program Kit") : QString("TQ780 Program Kit*"));
    // Indexes count from zero, so this is the fifth key. Its label has to survive every outcome.
    QCOMPARE(window.controls().chkKey[4]->text(), QString("Total"));
  }

  // An installed tool's folder cannot be written: the dialogs open in the user's documents,
  // or at home when there is no documents folder.
  void keyFileFolderIsOneTheUserCanWrite() {
    const QString home = dir_.filePath("home");
    QVERIFY(QDir().mkpath(home + "/Documents"));
    // The environment belongs to the whole process, so the old values are kept to be put back at
    // the end.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    // Qt looks for a user-defined documents folder in this directory's user-dirs.dirs. Pointing it
    // at a folder that does not exist makes Documents under HOME the answer on every machine.
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    const QString tool = dir_.filePath("tool-bin");
    QVERIFY(QDir().mkpath(tool));
    // The order of choice is the tool's folder if it can be written, then the documents folder,
    // then home. Each step below takes away the choice before it.
    QCOMPARE(KeyFileFolder(tool), tool);
    QCOMPARE(KeyFileFolder(dir_.filePath("gone")), home + "/Documents");
    if (::geteuid() != 0) {  // root writes any folder
      QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner));
      QCOMPARE(KeyFileFolder(tool), home + "/Documents");
      QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QVERIFY(QDir(home + "/Documents").removeRecursively());
    QCOMPARE(KeyFileFolder(dir_.filePath("gone")), home);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
  }

  void closingKeepsTheWindowWhenTheSaveFails() {
    // A folder that cannot exist: its parent is a file.
    QFile blocker(dir_.filePath("blocker"));
    // Opening for writing creates the file. A path that runs through a file fails for root too,
    // which removing write permission would not ensure.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedDialogs dialogs;
    // Yes answers the question about saving, Ok the message that the save failed.
    dialogs.answers = {QMessageBox::Yes, QMessageBox::Ok};
    dialogs.files = {ScriptedDialogs::Chosen(dir_.filePath("blocker/keys.bin"))};
    FrmProg window(dialogs, CodePage("CP1252"));
    window.SetModified(true);
    QVERIFY(!Closes(window));
    QCOMPARE(dialogs.shown.size(), 2);
    QVERIFY(dialogs.shown[1].text.contains("keys.bin"));
    // The changes still count as unsaved, so the next close asks again.
    QVERIFY(window.state().Modified);
  }
};

// Creates the QApplication that widgets need, then runs the slots. The moc output is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(FrmProgTest)
#include "frm_prog_test.moc"
