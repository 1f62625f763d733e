// Key definition editing: selection, the label editor, capture, merging and splitting keys,
// and the Reset command.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cstdint>

#include "control/virtual_keys.h"
#include "layout/grid.h"
#include "layout/key_table.h"
#include "tool/code_monitor.h"
#include "tool/frm_prog.h"
#include "tool/key_button.h"
#include "tool/key_names.h"
#include "tool/key_preview.h"
#include "tool/label_editor.h"
#include "tool/string_table.h"

namespace tq780::tool {

namespace {

// Click modes of the last press on a key button.
constexpr int kLabelMode = 0;
constexpr int kLayoutMode = 1;

int ShiftState(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

// A key press that carries a character for the editor, as a Windows edit control gets one.
// Delete removes text but types nothing.
bool IsCharacter(const QKeyEvent* event) {
  return !event->text().isEmpty() && event->key() != Qt::Key_Delete;
}

// The rules of the neighbour search, tried in this order, as steps on the grid (columns
// right, rows down) from the clicked key.
struct Step {
  int columns, rows;
};
struct MergeRule {
  Step neighbour;     // checked and free
  Step also_free[2];  // free, for a 2 x 2 block
  bool square;
  Step top_left;
  int units_wide, units_high;
};
constexpr MergeRule kMergeRules[] = {
    {{-1, -1}, {{-1, 0}, {0, -1}}, true, {-1, -1}, 2, 2},  // up-left
    {{1, 1}, {{0, 1}, {1, 0}}, true, {0, 0}, 2, 2},        // down-right
    {{1, -1}, {{0, -1}, {1, 0}}, true, {0, -1}, 2, 2},     // up-right
    {{-1, 1}, {{-1, 0}, {0, 1}}, true, {-1, 0}, 2, 2},     // down-left
    {{0, -1}, {}, false, {0, -1}, 1, 2},                   // above
    {{0, 1}, {}, false, {0, 0}, 1, 2},                     // below
    {{1, 0}, {}, false, {0, 0}, 2, 1},                     // right
    {{-1, 0}, {}, false, {-1, 0}, 2, 1},                   // left
};

// The index of the key a step away from key index, -1 outside the grid.
int StepFrom(int index, Step step) {
  const int number = index + 1;
  return layout::KeyAt(layout::KeyColumn(number) + step.columns,
                       layout::KeyRow(number) + step.rows) -
         1;
}

}  // namespace

void FrmProg::ConnectEditing() {
  for (KeyButton* key : c_.chkKey) {
    const int i = key->index();
    connect(key, &KeyButton::mousePressed, this,
            [this, i](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
              chkKey_MouseDown(i, button, modifiers);
            });
    // toggled, not clicked: checking a key from code runs its click handling as well.
    connect(key, &KeyButton::toggled, this, [this, i] { chkKey_Click(i); });
  }
  connect(c_.txtLabel, &QTextEdit::textChanged, this, &FrmProg::txtLabel_Change);
  c_.txtLabel->installEventFilter(this);
  connect(c_.chkEdit, &QToolButton::toggled, this, &FrmProg::chkEdit_Click);
  connect(c_.cmdReset, &QToolButton::clicked, this, &FrmProg::ResetCommand);
  connect(c_.cmdCapture, &QToolButton::clicked, this, &FrmProg::Capture);
  auto* preview = new KeyPreview(this);
  connect(preview, &KeyPreview::characterTyped, this, &FrmProg::Form_KeyPress);
  // A key pressed in the label editor may be let go elsewhere: a Shift or Ctrl held for a
  // click on a key button is released on that button. Anywhere in the window it counts.
  connect(preview, &KeyPreview::keyReleased, this, &FrmProg::KeyLetGo);
}

int FrmProg::UpdateKeyId() {
  control_->setKey(0);
  for (const KeyButton* key : c_.chkKey) {
    if (!key->isChecked()) continue;
    control_->setKey(keys_.CodeKey(key->index()) + 1);
    break;
  }
  return control_->Key();
}

void FrmProg::ShowMonitor(int code) {
  c_.txtKeyCode->moveCursor(QTextCursor::End);
  c_.txtKeyCode->insertPlainText(
      QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')) + QLatin1Char(' '));
}

void FrmProg::ShowCodes(int index) {
  c_.txtKeyCode->clear();
  for (uint8_t code : keys_.key(index).codes) ShowMonitor(code);
  c_.txtKeyCode->ShowFromStart();
}

void FrmProg::TQ780X_KeyCodeEvent(int code) {
  // The table's codes given to the control are no news; the monitor is not the place for them.
  if (giving_codes_) return;
  if (key_test_) {
    TestCode(code);
    return;
  }
  ShowMonitor(code);
  // A code the control is about to record into its key: the table takes that key's codes as
  // the control will hold them (no more than 64; a code past those is reported all the same).
  const int key = control_->Key();
  if (key <= 0) return;
  std::vector<uint8_t> codes;
  const int count = control_->GetKeyCodeLen();
  for (int j = 0; j < count; ++j) codes.push_back(static_cast<uint8_t>(control_->GetKeyCode(j)));
  if (count >= layout::kMaxCodes) return;
  codes.push_back(static_cast<uint8_t>(code));
  recording_into_ = key - 1;
  keys_.SetCodes(key - 1, codes);
  recording_into_ = -1;
}

void FrmProg::KeyLetGo() { s_.KeyReleased = true; }

void FrmProg::chkKey_MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  KeyButton* key = c_.chkKey[index];
  HideLabelEditor();
  if (button != Qt::RightButton) {
    // The left press toggles the button; its click handling follows.
    s_.ClickShift = static_cast<int16_t>(ShiftState(modifiers));
    control_->setKey(index + 1);
  } else if (keys_.BlockOf(index) < 0) {
    s_.ClickShift = kLayoutMode;
    key->setChecked(true);  // an unchecked key runs its click handling now
  } else {
    SplitBlock(index);
  }
}

void FrmProg::SplitBlock(int index) {
  const int block = keys_.BlockOf(index);
  for (KeyButton* key : c_.chkKey) {
    if (keys_.BlockOf(key->index()) == block) key->setChecked(false);
  }
  // The master key keeps the block's codes.
  keys_.SplitBlock(index);
  s_.ClickShift = kLabelMode;
}

void FrmProg::chkKey_Click(int index) {
  KeyButton* key = c_.chkKey[index];
  if (!key->isChecked()) return;
  s_.CurKeyIndex = static_cast<int16_t>(index);
  MakeTabStop(index);
  if (s_.ClickShift == kLabelMode) {
    OpenLabelEditor(index);
  } else if (s_.ClickShift == kLayoutMode && keys_.BlockOf(index) < 0) {
    FindNeighbour(index);
  }
  for (KeyButton* other : c_.chkKey) {
    if (other != key) other->setChecked(false);
  }
  control_->setKey(keys_.CodeKey(index) + 1);
}

void FrmProg::OpenLabelEditor(int index) {
  const KeyButton* key = c_.chkKey[index];
  // What is typed on this visit goes back as one step.
  keys_.BeginEditing();
  SetLabelText(keys_.label(index));
  // Under the key, but inside the window: under the last column it would hang past the edge.
  c_.txtLabel->move(std::min(key->x(), width() - c_.txtLabel->width()), key->y() + key->height());
  c_.txtLabel->show();
  c_.txtLabel->raise();
  c_.txtLabel->selectAll();
  control_->setKey(keys_.CodeKey(index) + 1);
  ShowCodes(keys_.CodeKey(index));
  c_.txtLabel->setFocus();
}

void FrmProg::FindNeighbour(int index) {
  const auto free = [this](int j) { return keys_.BlockOf(j) < 0; };
  for (const MergeRule& rule : kMergeRules) {
    const int neighbour = StepFrom(index, rule.neighbour);
    if (neighbour < 0 || !c_.chkKey[neighbour]->isChecked() || !free(neighbour)) continue;
    if (rule.square &&
        (!free(StepFrom(index, rule.also_free[0])) || !free(StepFrom(index, rule.also_free[1])))) {
      continue;
    }
    BuildBlock(StepFrom(index, rule.top_left),
               *layout::BlockOfSpan(rule.units_wide, rule.units_high));
    return;
  }
}

void FrmProg::BuildBlock(int t, layout::Block block) {
  const std::vector<int> members = layout::BlockKeys(t + 1, block);
  for (int number : members) {
    if (number != t + 1) c_.chkKey[number - 1]->setChecked(false);
  }
  keys_.MakeBlock(t, block);
  KeyButton* top_left = c_.chkKey[t];
  top_left->setFocus();
  top_left->setChecked(true);
  s_.CurKeyIndex = static_cast<int16_t>(t);
  control_->setKey(layout::MasterIndex(t, block) + 1);
}

void FrmProg::SetLabelText(const QString& text) {
  // Like an edit control's text: writing the text it already holds changes nothing.
  if (c_.txtLabel->toPlainText() != text) c_.txtLabel->setPlainText(text);
}

void FrmProg::txtLabel_Change() {
  const QString text = c_.txtLabel->toPlainText();
  if (s_.CurKeyIndex >= 0) keys_.SetLabel(s_.CurKeyIndex, text);
  // Where the key table's field ends: what a save keeps of the label, in its code page.
  const std::string kept = code_page_.page().EncodeLossy(
      layout::LabelToFileText(text.toStdString()), layout::kLabelBytes);
  static_cast<LabelEditor*>(c_.txtLabel)
      ->MarkBeyond(static_cast<int>(
          QString::fromStdString(layout::FileTextToLabel(code_page_.page().Decode(kept))).size()));
}

bool FrmProg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.txtLabel) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      return EscapeClosesTheEditor(key) || txtLabel_KeyPress(key);
    }
  }
  if (auto* key = qobject_cast<KeyButton*>(watched); key && event->type() == QEvent::KeyPress) {
    return GridKeyPress(key, static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

bool FrmProg::txtLabel_KeyPress(QKeyEvent* event) {
  // Key down: a key held down and repeating enters nothing more.
  bool named = false;
  if (s_.KeyReleased) {
    s_.KeyReleased = false;
    s_.PassKeyPress = true;
    if (c_.chkEdit->isChecked()) {
      const int virtual_key =
          VirtualKeyFromQtKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
      const QString name = KeyName(virtual_key);
      if (!name.isEmpty() && (virtual_key != vk::kSpace || c_.txtLabel->toPlainText().isEmpty())) {
        c_.txtLabel->insertPlainText(name);
        named = true;
      }
    }
  }
  if (!IsCharacter(event)) return named;

  // The character.
  if (!s_.PassKeyPress) return true;
  s_.PassKeyPress = false;
  // The name stands for the key: its own effect (a new line, a blank, a removed letter,
  // the focus moving on) would spoil it.
  if (named) return true;
  // "&&" in the editor shows as one "&" on the key.
  if (event->text() == QLatin1String("&")) c_.txtLabel->insertPlainText(QStringLiteral("&"));
  return false;
}

void FrmProg::Capture() {
  UpdateKeyId();
  if (c_.chkEdit->isChecked()) {
    // One recording goes back as one step.
    keys_.BeginEditing();
    control_->setCapKeyData(true);
    if (c_.txtLabel->isVisible()) c_.txtLabel->setFocus();
  } else {
    control_->setCapKeyData(false);
  }
}

void FrmProg::chkEdit_Click() {
  // Recording and the key test both take what arrives: one at a time.
  if (c_.chkEdit->isChecked()) c_.chkTest->setChecked(false);
  Capture();
  if (!c_.chkEdit->isChecked()) return;
  // The keystrokes that follow go into the key selected before.
  for (KeyButton* key : c_.chkKey) key->setChecked(false);
  HideLabelEditor();
}

void FrmProg::HideLabelEditor() {
  // A text editor keeps the focus when it is hidden: what is typed next, keystrokes being
  // recorded among them, would go on into the key's caption unseen. The window itself takes
  // the focus and does nothing with them.
  const bool had_focus = c_.txtLabel->hasFocus();
  c_.txtLabel->hide();
  if (had_focus) setFocus();
}

void FrmProg::Form_KeyPress() {
  // What arrives during the key test is the test's.
  if (c_.chkTest->isChecked()) return;
  if (c_.chkEdit->isChecked()) QGuiApplication::clipboard()->clear();
}

void FrmProg::ResetCommand() {
  if (UpdateKeyId() <= 0) {
    const auto answer = dialogs_.Ask(this, ResText(100), ResText(120),
                                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning);
    if (answer != QMessageBox::Ok) return;
    for (KeyButton* key : c_.chkKey) key->setChecked(false);
    keys_.ClearAll();
    // A new, empty table with no file: nothing of it is unsaved; an undo gives the old back.
    keys_.MarkSaved();
    SetModified(false);
    s_.KeyFileTitle.clear();
    file_path_.clear();  // Ctrl+S asks again: that file holds another table
    layout_source_.reset();
    setWindowTitle(ResText(162));
    return;
  }
  keys_.ClearKey(s_.CurKeyIndex);
  c_.txtKeyCode->clear();
  SetLabelText(QString());
  if (c_.txtLabel->isVisible()) c_.txtLabel->setFocus();
}

}  // namespace tq780::tool
