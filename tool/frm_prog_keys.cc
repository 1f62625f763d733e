// The window's keys: Ctrl+O, Ctrl+S, Ctrl+Shift+S, Ctrl+Q, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y as
// the desktop has them, and Escape to close the label editor. While keystrokes are recorded, sent
// or tested, each of them is a keystroke like any other.
#include <QKeyEvent>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

#include "tool/frm_prog.h"
#include "tool/key_button.h"
#include "tool/string_table.h"

namespace tq780::tool {

void FrmProg::ConnectKeys() {
  const struct {
    QKeySequence keys;
    void (FrmProg::*run)();
  } shortcuts[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), &FrmProg::LoadCommand},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &FrmProg::SaveBackCommand},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &FrmProg::SaveCommand},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), &FrmProg::QuitCommand},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &FrmProg::UndoCommand},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &FrmProg::RedoCommand},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &FrmProg::RedoCommand},
      {QKeySequence(Qt::Key_F1), &FrmProg::ShortcutsCommand},
  };
  for (const auto& shortcut : shortcuts) {
    auto* key = new QShortcut(shortcut.keys, this);
    connect(key, &QShortcut::activated, this, shortcut.run);
    FollowToggles(key);
  }
}

void FrmProg::FollowToggles(QShortcut* shortcut) {
  auto follow = [this, shortcut] {
    shortcut->setEnabled(!c_.chkEdit->isChecked() && !c_.chkProg->isChecked() &&
                         !c_.chkTest->isChecked());
  };
  for (QToolButton* toggle : {c_.chkEdit, c_.chkProg, c_.chkTest}) {
    connect(toggle, &QToolButton::toggled, shortcut, follow);
  }
}

void FrmProg::QuitCommand() { close(); }

void FrmProg::ShortcutsCommand() {
  dialogs_.Ask(this, ResText(100), ResText(160), QMessageBox::Ok, QMessageBox::Information);
}

void FrmProg::NameShortcuts() {
  // A tooltip says which key does what the button does.
  const auto named = [](QWidget* control, const QString& keys) {
    control->setToolTip(control->toolTip() + QStringLiteral(" (") + keys + QLatin1Char(')'));
  };
  const auto text = [](const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
  };
  named(c_.cmdLoad, text(QKeySequence(Qt::CTRL | Qt::Key_O)));
  named(c_.cmdSave, text(QKeySequence(Qt::CTRL | Qt::Key_S)) + QStringLiteral(", ") +
                        text(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
  const QString right = text(QKeySequence(Qt::Key_Menu)) + QStringLiteral(", ") +
                        text(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  for (KeyButton* key : c_.chkKey) named(key, right);
}

void FrmProg::UndoCommand() {
  // A step of the table goes back under the editor's key: the editor shows it, and what is
  // typed next is a step of its own.
  keys_.BeginEditing();
  keys_.undoStack()->undo();
  SelectLabel();
}

void FrmProg::RedoCommand() {
  keys_.BeginEditing();
  keys_.undoStack()->redo();
  SelectLabel();
}

void FrmProg::SelectLabel() {
  // The label comes back as the editor opened on it: selected, so that what is typed next
  // replaces it.
  if (c_.txtLabel->isVisible()) c_.txtLabel->selectAll();
}

bool FrmProg::EscapeClosesTheEditor(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier ||
      c_.chkEdit->isChecked()) {
    return false;
  }
  HideLabelEditor();
  // Back to the key it was open on, where the arrows go on from.
  FocusGrid();
  return true;
}

}  // namespace tq780::tool
