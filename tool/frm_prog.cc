#include "tool/frm_prog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <string_view>

#include "layout/files.h"
#include "layout/grid.h"
#include "layout/key_table.h"
#include "layout/layout_file.h"
#include "layout/layout_file_update.h"
#include "protocol/saved_file.h"
#include "tool/code_monitor.h"
#include "tool/key_button.h"
#include "tool/label_editor.h"
#include "tool/pictures.h"
#include "tool/string_table.h"
#include "tool/tq780m.h"
#include "tool/window_geometry.h"

namespace tq780::tool {

namespace {

// Designed captions and tooltips; LocalizeForm replaces them from the string table.
template <typename Control>
Control* Design(Control* control, const char* name, const QRect& place, int caption_id,
                int tooltip_id) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(place);
  if (caption_id > 0) control->setProperty(kCaptionIdProperty, caption_id);
  if (tooltip_id > 0) control->setToolTip(QString::number(tooltip_id));
  return control;
}

QToolButton* GraphicalButton(QWidget* parent, const QString& caption, const QIcon& picture,
                             bool toggle) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setIcon(picture);
  button->setIconSize(QSize(24, 24));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setCheckable(toggle);
  return button;
}

}  // namespace

FrmProg::FrmProg(Dialogs& dialogs, const CodePage& label_code_page, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      code_page_(label_code_page),
      control_(std::make_unique<ControlHost>()),
      keys_(layout::LayoutCodePageName(code_page_.page())) {
  BuildControls();
  control_->Create();
  connect(control_.get(), &ControlHost::KeyCodeEvent, this, &FrmProg::TQ780X_KeyCodeEvent);
  ConnectEditing();
  ConnectProgramming();
  ConnectKeyTest();
  ConnectPrinting();
  ConnectKeys();
  ConnectGrid();
  connect(&keys_, &KeyTableModel::changed, this, &FrmProg::DrawTable);
  // Every step sets the unsaved mark (DrawTable); an undo back to what was saved clears it.
  connect(keys_.undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
    if (clean) SetModified(false);
  });
  Form_Load();
}

FrmProg::~FrmProg() = default;

void FrmProg::BuildControls() {
  setObjectName(QStringLiteral("frmProg"));
  setWindowTitle(QStringLiteral("TQ780 Program"));
  setProperty(kCaptionIdProperty, 100);
  QFont design(QStringLiteral("Courier New"));
  design.setPointSizeF(9.75);
  setFont(design);
  setWindowIcon(WindowIcon());
  setFixedSize(Px(7710), Px(6465));
  if (const QScreen* where = screen()) {
    move(where->availableGeometry().center() - rect().center());
  }

  for (int i = 0; i < kKeyCount; ++i) {
    auto* key = new KeyButton(i, this);
    key->setObjectName(QStringLiteral("chkKey(%1)").arg(i));
    key->resize(kKeyUnit, kKeyUnit);  // placed by Form_Load
    key->setToolTip(QStringLiteral("112"));
    c_.chkKey[i] = key;
  }

  c_.Label1 = Design(new QLabel(QStringLiteral("Key Code"), this), "Label1(0)",
                     Twips(60, 4560, 2355, 255), 0, 0);
  c_.Label1->setAlignment(Qt::AlignCenter);
  c_.Label1->setAutoFillBackground(true);
  QPalette grey = c_.Label1->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  grey.setColor(QPalette::WindowText, Qt::white);
  c_.Label1->setPalette(grey);

  c_.txtKeyCode = Design(new CodeMonitor(this), "txtKeyCode", Twips(60, 4800, 2352, 1632), 0, 0);

  const QStyle* look = style();
  c_.cmdLoad = Design(
      GraphicalButton(this, QStringLiteral("Load"), ButtonPicture(Picture::kLoad, look), false),
      "cmdKB(0)", Twips(2520, 4620, 900, 870), 101, 106);
  c_.cmdSave = Design(
      GraphicalButton(this, QStringLiteral("Save"), ButtonPicture(Picture::kSave, look), false),
      "cmdKB(1)", Twips(2520, 5550, 900, 870), 102, 107);
  c_.cmdReset = Design(
      GraphicalButton(this, QStringLiteral("Reset"), ButtonPicture(Picture::kClear, look), false),
      "cmdKB(2)", Twips(3480, 4620, 900, 870), 103, 108);
  c_.chkEdit = Design(
      GraphicalButton(this, QStringLiteral("Edit"), ButtonPicture(Picture::kCapture, look), true),
      "chkEdit", Twips(3480, 5550, 900, 870), 104, 109);
  c_.chkProg = Design(GraphicalButton(this, QStringLiteral("Program"),
                                      ButtonPicture(Picture::kDownload, look), true),
                      "chkProg", Twips(4440, 4620, 900, 870), 105, 110);
  c_.chkTest = Design(
      GraphicalButton(this, QStringLiteral("Test"), ButtonPicture(Picture::kTest, look), true),
      "chkTest", Twips(4440, 5550, 900, 870), 111, 0);

  c_.Frame1 = Design(new QGroupBox(QStringLiteral("TQ780 Option"), this), "Frame1",
                     Twips(5400, 4560, 2172, 1632), 119, 0);
  c_.chkBuzzer = Design(new QCheckBox(QStringLiteral("Sound"), c_.Frame1), "chkBuzzer",
                        Twips(330, 300, 1695, 315), 116, 0);
  c_.chkBuzzer->setChecked(true);
  c_.Label2 = Design(new QLabel(QStringLiteral("Keyboard Speed"), c_.Frame1), "Label2",
                     Twips(60, 780, 1995, 315), 117, 118);
  c_.Label2->setAlignment(Qt::AlignCenter);
  c_.sidSpeed = Design(new QSlider(Qt::Horizontal, c_.Frame1), "sidSpeed",
                       Twips(240, 1080, 1752, 408), 0, 118);
  c_.sidSpeed->setRange(0, 63);
  c_.sidSpeed->setSingleStep(1);
  c_.sidSpeed->setPageStep(5);
  c_.sidSpeed->setValue(63);  // fast, the control's delay of 0
  c_.sidSpeed->setTickPosition(QSlider::TicksBelow);
  c_.sidSpeed->setTickInterval(8);
  // A change is reported when the value settles (end of a drag, a key, code), not at every
  // pixel of a drag: each report is sent to the keyboard.
  c_.sidSpeed->setTracking(false);

  c_.prbProg = Design(new QProgressBar(this), "prbProg", Twips(5400, 6240, 2172, 192), 0, 0);
  c_.prbProg->setRange(0, 83);
  c_.prbProg->setValue(0);
  c_.prbProg->setTextVisible(false);

  c_.txtLabel = Design(new LabelEditor(this), "txtLabel", Twips(960, 6600, 1275, 555), 0, 0);
  c_.txtLabel->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  // It lies over the keys below its own: a press there (a click, a right press to merge, a
  // Shift or Ctrl click) is meant for those keys, and its text is edited from the keyboard.
  c_.txtLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  c_.txtLabel->setContextMenuPolicy(Qt::NoContextMenu);
  c_.txtLabel->hide();
  setAcceptDrops(true);
  connect(static_cast<LabelEditor*>(c_.txtLabel), &LabelEditor::fileDropped, this,
          &FrmProg::OpenDroppedFile);

  // Below the visible client area, out of reach of the mouse.
  c_.cmdCapture = Design(GraphicalButton(this, QStringLiteral("Capture"),
                                         ButtonPicture(Picture::kCapture, look), false),
                         "cmdKB(3)", Twips(3480, 6600, 840, 840), 104, 109);
  c_.cmdProgram = Design(GraphicalButton(this, QStringLiteral("Program"),
                                         ButtonPicture(Picture::kDownload, look), false),
                         "cmdKB(4)", Twips(4440, 6600, 840, 840), 105, 110);
  // Out of sight, so no stop of the Tab chain: the focus would vanish on them.
  c_.cmdCapture->setFocusPolicy(Qt::NoFocus);
  c_.cmdProgram->setFocusPolicy(Qt::NoFocus);

  connect(c_.cmdLoad, &QToolButton::clicked, this, &FrmProg::LoadCommand);
  connect(c_.cmdSave, &QToolButton::clicked, this, &FrmProg::SaveCommand);
  // toggled and valueChanged, not clicked: setting the state from code runs the handler
  // just as a user's click does, and loading a file relies on that to reach the keyboard.
  connect(c_.chkBuzzer, &QCheckBox::toggled, this, &FrmProg::chkBuzzer_Click);
  connect(c_.sidSpeed, &QSlider::valueChanged, this, &FrmProg::sidSpeed_Change);
}

void FrmProg::Form_Load() {
  control_->setKey(1);
  s_.KeyFileTitle = ResText(124);
  s_.KeyWidth = kKeyUnit;
  s_.KeyHeight = kKeyUnit;
  for (int i = 0; i < kKeyCount; ++i) {
    c_.chkKey[i]->setGeometry(KeyPlace(i, layout::Block::k1x1));
    c_.chkKey[i]->setText(keys_.label(i));
  }
  LocalizeForm(this);
  NameShortcuts();
  s_.KeyReleased = true;
}

void FrmProg::closeEvent(QCloseEvent* event) {
  bool cancel = false;
  Form_Unload(&cancel);
  if (cancel) {
    event->ignore();
  } else {
    event->accept();
  }
}

void FrmProg::Form_Unload(bool* cancel) {
  if (c_.chkEdit->isChecked() || c_.chkProg->isChecked()) {
    *cancel = true;
    return;
  }
  if (!ChangesMayGo()) *cancel = true;
}

bool FrmProg::ChangesMayGo() {
  if (!s_.Modified) return true;
  const auto answer =
      dialogs_.Ask(this, ResText(100), ResText(123),
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question);
  if (answer == QMessageBox::Cancel) return false;
  if (answer != QMessageBox::Yes) return true;
  const FileDialogResult chosen = dialogs_.SaveFile(this, KeyFileDialogSetup());
  // A save cancelled or failed keeps the changes, so that they are not lost with what comes
  // next: the operator said they are to be saved.
  if (chosen.path.isEmpty() || chosen.filter_index == 0) return false;
  return SaveKeyCode(chosen.path);
}

FileDialogSetup FrmProg::KeyFileDialogSetup(bool opening) const {
  // The folder of the last file loaded or saved, also after Clear has put its name away;
  // before there is one, the program's (or the documents).
  const QString folder =
      file_folder_.isEmpty() ? KeyFileFolder(QCoreApplication::applicationDirPath()) : file_folder_;
  QString filter = QStringLiteral("Key Data (*.bin);;Layout file (*.toml)");
  // What is opened can be either: the first filter shows both.
  if (opening) filter.prepend(QStringLiteral("Key Data and layout files (*.bin *.toml);;"));
  return {filter, folder, s_.KeyFileTitle};
}

bool FrmProg::OpenFile(const QString& path) {
  const bool text = layout::FormatOfPath(path.toStdString()) == layout::Format::kLayoutFile;
  if (!(text ? LoadLayoutText(path) : LoadKeyCode(path))) return false;
  TakeFileName(path);
  return true;
}

void FrmProg::TakeFileName(const QString& path) {
  file_path_ = QFileInfo(path).absoluteFilePath();
  file_folder_ = QFileInfo(path).absolutePath();
  s_.KeyFileTitle = QFileInfo(path).fileName();
  setWindowTitle(ResText(161).arg(s_.KeyFileTitle));
}

bool FrmProg::LoadLayoutText(const QString& path) {
  const FileRead file = ReadRegularFile(QFile::encodeName(path).toStdString(), kLayoutFileLimit);
  if (file.result != FileRead::kOk) {
    ShowFileProblem(path, (file.result == FileRead::kFailed ? ResText(131) : ResText(130)) +
                              QStringLiteral(" (%1)").arg(QString::fromStdString(file.reason)));
    return false;
  }
  layout::Layout table;
  std::string error =
      layout::ReadLayoutText(file.text, QFileInfo(path).fileName().toStdString(), &table);
  if (error.empty()) error = layout::CheckBlocks(table).message;
  if (!error.empty()) {
    ShowFileProblem(path, QString::fromStdString(error));
    return false;
  }
  s_.Loading = true;
  keys_.Replace(table);
  s_.Loading = false;
  SetModified(false);
  // Saved back into this text, so that what was written by hand stays.
  layout_source_ = LayoutSource{file.text, table, keys_.table()};
  return true;
}

void FrmProg::LoadCommand() {
  // What is loaded replaces the whole table.
  if (!ChangesMayGo()) return;
  const FileDialogResult chosen = dialogs_.OpenFile(this, KeyFileDialogSetup(true));
  if (chosen.filter_index == 0 || chosen.path.isEmpty() || !QFileInfo::exists(chosen.path)) {
    return;
  }
  OpenFile(chosen.path);
}

void FrmProg::SaveCommand() {
  const FileDialogResult chosen = dialogs_.SaveFile(this, KeyFileDialogSetup());
  if (chosen.path.isEmpty() || chosen.filter_index == 0) return;
  if (SaveKeyCode(chosen.path)) TakeFileName(chosen.path);
}

void FrmProg::SaveBackCommand() {
  if (file_path_.isEmpty()) {
    SaveCommand();
  } else {
    SaveKeyCode(file_path_);
  }
}

bool FrmProg::SaveKeyCode(const QString& path) {
  const layout::Layout& table = keys_.table();
  // A label is never saved as something else than what it shows.
  std::string bad;
  if (const int key = layout::FindUnwritableLabel(table, code_page_.page(), &bad)) {
    ShowFileProblem(path,
                    ResText(150).arg(key).arg(QString::fromStdString(bad), code_page_.name()));
    return false;
  }
  std::string content;
  const bool text = layout::FormatOfPath(path.toStdString()) == layout::Format::kLayoutFile;
  if (text && layout_source_) {
    const layout::LayoutTextUpdate update = layout::UpdateLayoutText(
        layout_source_->text, layout_source_->read, layout_source_->AsFileHasIt(table));
    if (!update.lost.empty()) {
      // Said before anything is written: the operator may keep the file as it is.
      QString items;
      for (const std::string& item : update.lost) {
        items += QStringLiteral("\n\u2022 ") + QString::fromStdString(item);
      }
      const auto answer = dialogs_.Ask(
          this, ResText(100),
          QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + ResText(164) + items,
          QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Warning);
      if (answer != QMessageBox::Save) return false;
    }
    content = update.text;
  } else if (text) {
    content = layout::WriteLayoutText(table);
  } else {
    std::vector<uint8_t> record;
    const layout::WriteResult made =
        layout::WriteKeyTable(table, path.toStdString(), code_page_.page(), &record);
    if (!made.ok()) {
      ShowFileProblem(path, QString::fromStdString(made.error));
      return false;
    }
    content.assign(record.begin(), record.end());
  }

  // Written beside the old file and renamed over it, so a failed save leaves it whole, as
  // every file of the suite is saved.
  const std::string target = path.toStdString();
  RemoveStaleTempFiles(target);  // left by a save that was killed
  std::string reason;
  if (!ReplaceFile(target, content, &reason)) {
    ShowFileProblem(path, ResText(137).arg(QString::fromStdString(reason)));
    return false;
  }
  keys_.MarkSaved();
  SetModified(false);
  if (text) {
    layout::Layout read;
    layout::ReadLayoutText(content, {}, &read);
    layout_source_ = LayoutSource{content, read, table};
  }
  return true;
}

layout::Layout FrmProg::LayoutSource::AsFileHasIt(const layout::Layout& now) const {
  // The window gives a file without the options its start values, and a code page: where
  // they still stand so, the file keeps saying nothing of them.
  layout::Layout out = now;
  if (out.settings.buzzer == shown.settings.buzzer) out.settings.buzzer = read.settings.buzzer;
  if (out.settings.delay == shown.settings.delay) out.settings.delay = read.settings.delay;
  if (out.codepage == shown.codepage) out.codepage = read.codepage;
  return out;
}

bool FrmProg::LoadKeyCode(const QString& path) {
  // The whole file is read and checked before anything of the window changes. A FIFO or a
  // device is refused unread: opening or reading one would hold the window.
  const FileRead file = ReadRegularFile(QFile::encodeName(path).toStdString(), kLayoutFileLimit);
  if (file.result != FileRead::kOk) {
    const QString reason = QString::fromStdString(file.reason);
    ShowFileProblem(path, (file.result == FileRead::kFailed ? ResText(131) : ResText(130)) +
                              QStringLiteral(" (%1)").arg(reason));
    return false;
  }
  const QByteArray bytes =
      QByteArray::fromStdString(file.text.substr(0, static_cast<size_t>(kKeyFileRecordBytes)));
  if (bytes.size() < kKeyFileRecordBytes) {
    ShowFileProblem(path, ResText(132).arg(bytes.size()));
    return false;
  }
  const KeyFileRecord record = ParseKeyFileRecord(bytes);
  const RecordFault fault = FindRecordFault(record);
  const int fault_text[] = {0, 133, 134, 135, 136};
  if (fault.kind != RecordFault::kNone) {
    ShowFileProblem(path, ResText(fault_text[fault.kind]).arg(fault.key_number));
    return false;
  }
  // Fields in range may still make a keyboard that cannot be drawn or downloaded.
  const LayoutFault impossible = FindLayoutFault(record);
  const int impossible_text[] = {0, 153, 151, 152};
  if (impossible.kind != LayoutFault::kNone) {
    QString text = ResText(impossible_text[impossible.kind]);
    if (impossible.kind != LayoutFault::kSpeed) text = text.arg(impossible.key_number);
    ShowFileProblem(path, text);
    return false;
  }
  s_.Loading = true;
  keys_.Replace(layout::RecordToLayout(record, code_page_.page()));
  s_.Loading = false;
  layout_source_.reset();  // a key table has no text to keep
  SetModified(false);
  // Whatever follows the record is no part of the key table: loaded, but not in silence.
  if (file.text.size() > static_cast<size_t>(kKeyFileRecordBytes)) {
    ShowFileProblem(path, ResText(157).arg(file.text.size() - kKeyFileRecordBytes));
  }
  return true;
}

void FrmProg::DrawTable(const layout::Layout& before) {
  const layout::Layout& table = keys_.table();
  if (!s_.Loading) SetModified(true);
  if (s_.Loading) {
    // A file replaces the table under the editor and the selection: no key is in hand.
    HideLabelEditor();
    for (KeyButton* key : c_.chkKey) key->setChecked(false);
  }
  // The options first, in this order, as a file always gave them.
  if (keys_.buzzer() != c_.chkBuzzer->isChecked()) {
    const QSignalBlocker quiet(c_.chkBuzzer);
    c_.chkBuzzer->setChecked(keys_.buzzer());
  }
  if (keys_.buzzer() != buzzer_given_) {
    // What the table says is what the keyboard is given, taken or not, as when it is loaded.
    control_->setBuzzer(keys_.buzzer());
    buzzer_given_ = keys_.buzzer();
  }
  if (keys_.speed() != c_.sidSpeed->value()) {
    const QSignalBlocker quiet(c_.sidSpeed);
    c_.sidSpeed->setValue(keys_.speed());
  }
  if (keys_.speed() != speed_taken_) {
    control_->setDelayTime(layout::kMaxDelay - keys_.speed());
    speed_taken_ = keys_.speed();
  }
  for (int i = 0; i < kKeyCount; ++i) {
    KeyButton* key = c_.chkKey[i];
    const layout::Key& entry = table.keys[i];
    const QString label = QString::fromStdString(entry.label);
    if (key->text() != label) key->setText(label);
    const QRect place = KeyPlace(i, entry.block);
    if (key->geometry() != place) {
      key->setGeometry(place);
      // An enlarged button lies over the keys its block covers.
      if (entry.block != layout::Block::k1x1) key->raise();
    }
    // The key being recorded into: the control stores the code itself.
    if (entry.codes != before.keys[i].codes && i != recording_into_) GiveCodes(i, entry.codes);
  }
  if (s_.Loading) control_->setKey(0);
  if (c_.txtLabel->isVisible()) {
    SetLabelText(keys_.label(s_.CurKeyIndex));
    // The monitor lists a recording code by code as it comes; else it shows the key again.
    if (recording_into_ < 0) ShowCodes(keys_.CodeKey(s_.CurKeyIndex));
  }
}

void FrmProg::GiveCodes(int index, const std::vector<uint8_t>& codes) {
  // Capture may be on: what is typed next goes on into the key it went into before.
  const int current_key = control_->Key();
  giving_codes_ = true;
  control_->setKey(index + 1);
  control_->ResetKey(index + 1);
  for (uint8_t code : codes) control_->AddKeyCode(code);
  giving_codes_ = false;
  control_->setKey(current_key);
}

void FrmProg::ShowFileProblem(const QString& path, const QString& problem) {
  dialogs_.Ask(this, ResText(100),
               QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + problem, QMessageBox::Ok,
               QMessageBox::Warning);
}

}  // namespace tq780::tool
