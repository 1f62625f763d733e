#include "tool/key_preview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tq780::tool {

KeyPreview::KeyPreview(QWidget* window) : QObject(window), window_(window) {
  qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  const bool release = event->type() == QEvent::KeyRelease;
  if ((!press && !release) || !watched->isWidgetType()) return false;
  // A key event goes first to the focused control and then, when it is not taken, to each
  // parent in turn: only the first delivery is reported.
  QWidget* first = QApplication::focusWidget();
  if (!first || first->window() != window_) first = window_;
  if (watched != first) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (release) {
    if (!key->isAutoRepeat()) emit keyReleased();
    return false;
  }
  const QString text = key->text();
  if (!text.isEmpty()) emit characterTyped(text);
  return false;
}

}  // namespace tq780::tool
