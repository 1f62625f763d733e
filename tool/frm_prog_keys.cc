// The window's keys: Ctrl+O, Ctrl+S, Ctrl+Shift+S and Ctrl+Q as the desktop has them, and
// Escape to close the label editor. While keystrokes are recorded, sent or tested, each of
// them is a keystroke like any other.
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

bool FrmProg::EscapeClosesTheEditor(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier ||
      c_.chkEdit->isChecked()) {
    return false;
  }
  HideLabelEditor();
  return true;
}

}  // namespace tq780::tool
