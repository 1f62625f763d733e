// The link in the window's caption: whatever caption the window is given (its own title, the
// key table file's name after a load), the link follows it.
#include <QEvent>

#include "tool/frm_prog.h"

namespace tq780::tool {

void FrmProg::SetLinkName(const QString& name) {
  link_suffix_ = name.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + name;
  if (!link_suffix_.isEmpty() && !windowTitle().endsWith(link_suffix_))
    setWindowTitle(windowTitle() + link_suffix_);
}

void FrmProg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowTitleChange || link_suffix_.isEmpty()) return;
  const QString title = windowTitle();
  // Setting the title again sends this event once more, then with the link in it.
  if (!title.endsWith(link_suffix_)) setWindowTitle(title + link_suffix_);
}

}  // namespace tq780::tool
