// The window's caption: whatever caption the window is given (its own title, the key table
// file's name after a load), the unsaved mark's place and the link follow it.
#include <QEvent>

#include "tool/frm_prog.h"

namespace tq780::tool {

namespace {
const QString kUnsavedMark = QStringLiteral("[*]");
}

QString FrmProg::Captioned(QString title) const {
  title.remove(kUnsavedMark);
  if (!link_suffix_.isEmpty() && title.endsWith(link_suffix_)) title.chop(link_suffix_.size());
  return title + kUnsavedMark + link_suffix_;
}

void FrmProg::SetLinkName(const QString& name) {
  link_suffix_ = name.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + name;
  setWindowTitle(Captioned(windowTitle()));
}

void FrmProg::SetModified(bool modified) {
  s_.Modified = modified;
  setWindowModified(modified);
}

void FrmProg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowTitleChange) return;
  // Setting the title again sends this event once more, then with nothing to add.
  const QString title = windowTitle();
  if (const QString wanted = Captioned(title); wanted != title) setWindowTitle(wanted);
}

}  // namespace tq780::tool
