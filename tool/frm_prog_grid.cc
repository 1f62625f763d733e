// The 84 keys from the keyboard: one stop of the Tab chain (the key last focused or
// selected), the arrow keys move within the grid, Space and Return click the focused key, the
// Menu key and Shift+F10 press the right button on it.
// While keystrokes are recorded, sent or tested these keys are keystrokes like any other.
#include <QKeyEvent>
#include <QToolButton>

#include "layout/grid.h"
#include "tool/frm_prog.h"
#include "tool/key_button.h"

namespace tq780::tool {

namespace {

// The key a block is seen as: its top-left key, the one with the lowest number.
int ShownKey(const KeyTableModel& keys, int index) {
  const int block = keys.BlockOf(index);
  if (block < 0) return index;
  for (int i = 0; i < kKeyCount; ++i) {
    if (keys.BlockOf(i) == block) return i;
  }
  return index;
}

}  // namespace

bool FrmProg::TogglesDown() const {
  return c_.chkEdit->isChecked() || c_.chkProg->isChecked() || c_.chkTest->isChecked();
}

void FrmProg::ConnectGrid() {
  for (KeyButton* key : c_.chkKey) {
    key->setFocusPolicy(Qt::ClickFocus);
    key->installEventFilter(this);
  }
  MakeTabStop(0);
}

void FrmProg::FocusGrid() {
  for (KeyButton* key : c_.chkKey) {
    if (key->focusPolicy() == Qt::StrongFocus) {
      key->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void FrmProg::MakeTabStop(int index) {
  for (KeyButton* key : c_.chkKey) {
    key->setFocusPolicy(key->index() == index ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

bool FrmProg::focusNextPrevChild(bool next) {
  // Tab is a keystroke to record, not a way to the next control.
  if (TogglesDown()) return false;
  return QWidget::focusNextPrevChild(next);
}

bool FrmProg::GridKeyPress(KeyButton* key, QKeyEvent* event) {
  int columns = 0, rows = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      columns = -1;
      break;
    case Qt::Key_Right:
      columns = 1;
      break;
    case Qt::Key_Up:
      rows = -1;
      break;
    case Qt::Key_Down:
      rows = 1;
      break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
      // The right button from the keyboard: merge with the selected key, or split a block.
      if (event->key() == Qt::Key_F10 && event->modifiers() != Qt::ShiftModifier) return false;
      if (TogglesDown()) return true;
      if (!event->isAutoRepeat()) chkKey_MouseDown(key->index(), Qt::RightButton, Qt::NoModifier);
      return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Taken from the button, which would toggle on Space without the mode's handling.
      if (TogglesDown()) return true;
      if (!event->isAutoRepeat()) {
        chkKey_MouseDown(key->index(), Qt::LeftButton, event->modifiers());
        key->click();
      }
      return true;
    default:
      return false;
  }
  if (TogglesDown()) return true;
  // Past the keys of its own block, to the next key or block shown; none past the edge.
  const int from = ShownKey(keys_, key->index());
  int number = key->index() + 1;
  for (;;) {
    number = layout::KeyAt(layout::KeyColumn(number) + columns, layout::KeyRow(number) + rows);
    if (number == 0) return true;
    const int to = ShownKey(keys_, number - 1);
    if (to == from) continue;
    MakeTabStop(to);
    c_.chkKey[to]->setFocus(Qt::TabFocusReason);
    return true;
  }
}

}  // namespace tq780::tool
