// The window's keys: Ctrl+O, Ctrl+S, Ctrl+Shift+S, Ctrl+Q, Ctrl+Z and Ctrl+Shift+Z as the
// desktop has them, and Escape to close the label editor. While keystrokes are recorded, sent or
// tested, each of them is a keystroke like any other.
#include <QKeyEvent>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

#include "tool/frm_prog.h"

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

void FrmProg::UndoCommand() {
  // A step of the table goes back under the editor's key: the editor shows it, and what is
  // typed next is a step of its own.
  keys_.BeginEditing();
  keys_.undoStack()->undo();
}

void FrmProg::RedoCommand() {
  keys_.BeginEditing();
  keys_.undoStack()->redo();
}

bool FrmProg::EscapeClosesTheEditor(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier ||
      c_.chkEdit->isChecked()) {
    return false;
  }
  HideLabelEditor();
  return true;
}

}  // namespace tq780::tool
