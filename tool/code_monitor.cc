#include "tool/code_monitor.h"

#include <QPainter>
#include <QScrollBar>

namespace tq780::tool {

CodeMonitor::CodeMonitor(QWidget* parent) : QPlainTextEdit(parent) { setReadOnly(true); }

void CodeMonitor::ShowFromStart() {
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void CodeMonitor::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(viewport());
  QPen pen(palette().color(QPalette::Highlight));
  pen.setWidth(2);
  painter.setPen(pen);
  painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

}  // namespace tq780::tool
