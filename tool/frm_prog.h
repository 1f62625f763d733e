// The programming tool's one window: the 84-key grid, the monitor, the command buttons and
// the option frame, hosting one keyboard control for as long as it lives.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "layout/download.h"
#include "layout/key_check.h"
#include "layout/layout.h"
#include "tool/code_monitor.h"
#include "tool/code_page.h"
#include "tool/control_host.h"
#include "tool/dialogs.h"
#include "tool/key_file_record.h"
#include "tool/key_table_model.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QShortcut;
class QSlider;
class QTextEdit;
class QToolButton;

namespace tq780::tool {

class KeyButton;
class LinkHold;

// What the window keeps between its handlers.
struct WindowState {
  int16_t KeyWidth = 0;  // one key unit in pixels
  int16_t KeyHeight = 0;
  int16_t CurKeyIndex = 0;  // the button the label editor writes into
  int16_t ClickShift = 0;   // click mode of the last press on a key button
  QString KeyFileTitle;     // the file name the file dialogs offer
  bool Modified = false;    // the key table has unsaved changes
  bool Loading = false;     // a key table file is being read
  bool KeyReleased = true;
  bool PassKeyPress = false;
};

// The window's controls, under their design names.
struct FrmProgControls {
  std::array<KeyButton*, kKeyCount> chkKey{};
  QLabel* Label1 = nullptr;
  CodeMonitor* txtKeyCode = nullptr;  // the monitor
  QToolButton* cmdLoad = nullptr;
  QToolButton* cmdSave = nullptr;
  QToolButton* cmdReset = nullptr;    // Clear: the selected key, or all keys
  QToolButton* cmdCapture = nullptr;  // below the client area: capture as Edit stands
  QToolButton* cmdProgram = nullptr;  // below the client area: a download
  QToolButton* chkEdit = nullptr;
  QToolButton* chkProg = nullptr;
  QToolButton* chkTest = nullptr;
  QGroupBox* Frame1 = nullptr;
  QCheckBox* chkBuzzer = nullptr;
  QLabel* Label2 = nullptr;
  QSlider* sidSpeed = nullptr;
  QProgressBar* prbProg = nullptr;
  QLabel* lblTestCount = nullptr;  // over the bar while the key test is on
  QTextEdit* txtLabel = nullptr;   // the label editor
};

class FrmProg : public QWidget {
  Q_OBJECT

 public:
  // dialogs must outlive the window.
  FrmProg(Dialogs& dialogs, const CodePage& label_code_page, QWidget* parent = nullptr);
  ~FrmProg() override;

  const FrmProgControls& controls() const { return c_; }
  // The key table the buttons draw; every edit, undo and redo goes through it.
  KeyTableModel& keys() { return keys_; }
  WindowState& state() { return s_; }
  ControlHost& TQ780X() { return *control_; }

  // The close request; *cancel keeps the window open.
  void Form_Unload(bool* cancel);
  // Asks, when the table has unsaved changes, whether to save them first; false when the
  // operator cancels or the save fails, and the changes must stay.
  bool ChangesMayGo();
  // The changed flag, and the unsaved mark in the caption that follows it.
  void SetModified(bool modified);

  // Write and read a key table file. False, after a message box that names the file and
  // what is wrong, when that cannot be done; the window then keeps what it had.
  bool SaveKeyCode(const QString& path);
  bool LoadKeyCode(const QString& path);
  // Opens a key table (.bin) or a layout file (.toml), by its name, and takes its name for
  // the title, the file dialogs and Ctrl+S. False, after a message, when it cannot.
  bool OpenFile(const QString& path);
  // The key table as the window holds it: labels, blocks, codes and the two options.
  const layout::Layout& LayoutOfWindow() const { return keys_.table(); }

  // Points the control at the key behind the first selected key button (the master key of
  // its block), or at 0 when none is selected; returns that key number.
  int UpdateKeyId();
  // Capture on or off, as the Edit toggle stands.
  void Capture();
  // Downloads the selected key with its block, or every key when none is selected. Does
  // nothing while the Download toggle is up.
  void Program();

 public slots:
  void LoadCommand();
  void SaveCommand();
  // Ctrl+S: back into the file loaded or saved last; asks for a name before there is one.
  void SaveBackCommand();

  // The link the keyboard is reached by, added to every caption the window shows
  // (" — simulated keyboard"), so that a download to the wrong one cannot pass unseen.
  void SetLinkName(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private slots:
  void chkKey_MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void chkKey_Click(int index);
  void txtLabel_Change();
  void chkEdit_Click();
  void ResetCommand();
  void Form_KeyPress();  // a character typed anywhere in the window
  void chkProg_Click();
  void chkTest_Click();
  void chkBuzzer_Click();
  void sidSpeed_Change();
  void TQ780X_KeyCodeEvent(int code);
  void KeyLetGo();
  void PrintLegends();

 private:
  void BuildControls();
  // title with the unsaved mark's place and the link after it.
  QString Captioned(QString title) const;
  void ConnectEditing();
  void ConnectProgramming();
  void ConnectPrinting();
  void ConnectKeys();
  void ConnectGrid();
  // True while a toggle records, sends or tests keystrokes.
  bool TogglesDown() const;
  // The one key of the grid that Tab stops at.
  void MakeTabStop(int index);
  // Arrows, Space and Return on a focused key; true when taken.
  bool GridKeyPress(KeyButton* key, QKeyEvent* event);
  // A shortcut is off while a toggle records, sends or tests keystrokes.
  void FollowToggles(QShortcut* shortcut);
  void QuitCommand();
  // F1: the list of the window's keys.
  void ShortcutsCommand();
  // The keys of the buttons that have one, added to their tooltips.
  void NameShortcuts();
  // The focus to the grid's Tab stop.
  void FocusGrid();
  void UndoCommand();
  void RedoCommand();
  void SelectLabel();
  // Drops open files only while no toggle is down.
  bool TakesDrops() const;
  void OpenDroppedFile(const QString& path);
  // Escape in the label editor closes it, unless keystrokes are recorded; true when taken.
  bool EscapeClosesTheEditor(QKeyEvent* event);
  void Form_Load();
  FileDialogSetup KeyFileDialogSetup(bool opening = false) const;
  void ShowFileProblem(const QString& path, const QString& problem);
  bool LoadLayoutText(const QString& path);
  void TakeFileName(const QString& path);
  // Draws the key table after a change from `before`: the buttons, the label editor, the
  // options (sent to the keyboard when they differ from what it was given) and the codes of
  // the keys that changed, into the control.
  void DrawTable(const layout::Layout& before);
  // The codes of key index into the control, which sends what it holds.
  void GiveCodes(int index, const std::vector<uint8_t>& codes);
  void ShowCodes(int index);

  // Key definition editing.
  void ShowMonitor(int code);
  void SetLabelText(const QString& text);
  void HideLabelEditor();
  void OpenLabelEditor(int index);
  void SplitBlock(int index);
  void FindNeighbour(int index);
  void BuildBlock(int t, layout::Block block);
  // Key down and character of one key press in the label editor; true when the editor is
  // to do nothing more with it.
  bool txtLabel_KeyPress(QKeyEvent* event);

  // Download and key test.
  // LinkHold::Take off the window's thread; the window paints while the driver waits.
  bool TakeHold(LinkHold* hold, QString* why);
  bool ProgramKey(const layout::KeyDownload& step);
  // Says that the keyboard did not take a setting.
  void SettingRefused();
  // The key test: what arrives checked against the key table, key by key.
  void StartKeyTest();
  void StopKeyTest();
  void TestCode(int code);
  void TestQuiet();
  void ConnectKeyTest();
  void ShowTestResults(const std::vector<layout::KeyResult>& results);

  Dialogs& dialogs_;
  CodePage code_page_;
  std::unique_ptr<ControlHost> control_;
  FrmProgControls c_;
  WindowState s_;
  KeyTableModel keys_;
  QString file_path_;    // the file loaded or saved last, absolute; empty before
  QString file_folder_;  // its folder, kept when Clear forgets the file
  // The layout file's text as loaded or saved last, the table it reads as, and that table
  // as the window shows it.
  struct LayoutSource {
    std::string text;
    layout::Layout read;
    layout::Layout shown;
    // The window's table with what the window added to the file's taken out again.
    layout::Layout AsFileHasIt(const layout::Layout& now) const;
  };
  std::optional<LayoutSource> layout_source_;
  int speed_taken_ = 63;       // the slider's value the keyboard last took (or the file gave)
  bool buzzer_given_ = true;   // the sound setting the keyboard last took (or the file gave)
  bool giving_codes_ = false;  // the control is being given codes, not recording them
  int recording_into_ = -1;    // the key the control is storing a recorded code into
  QString link_suffix_;        // " — serio0"; empty until SetLinkName
  std::optional<layout::KeyCheck> key_test_;  // while the Test toggle is down
  QElapsedTimer test_clock_;
  QTimer test_quiet_;  // a burst's quiet gap
  // Keys down and not yet let go in what arrived, and the time given to the check for the
  // last byte: while a key is held its burst stays open, so a machine slow to deliver the
  // release never splits one keystroke's bytes in two.
  int test_held_ = 0;
  bool test_breaking_ = false;
  qint64 test_last_ = 0;
};

}  // namespace tq780::tool
