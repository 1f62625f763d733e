// A file dropped on the window (or on the label editor) opens as Load opens it: one local
// file, and only while no toggle records, sends or tests keystrokes.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QToolButton>

#include "tool/frm_prog.h"
#include "tool/label_editor.h"

namespace tq780::tool {

bool FrmProg::TakesDrops() const {
  return !c_.chkEdit->isChecked() && !c_.chkProg->isChecked() && !c_.chkTest->isChecked();
}

void FrmProg::dragEnterEvent(QDragEnterEvent* event) {
  if (TakesDrops() && !DroppedFile(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FrmProg::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (!TakesDrops() || path.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  OpenDroppedFile(path);
}

void FrmProg::OpenDroppedFile(const QString& path) {
  // What is opened replaces the whole table.
  if (!TakesDrops() || !ChangesMayGo()) return;
  OpenFile(path);
}

}  // namespace tq780::tool
