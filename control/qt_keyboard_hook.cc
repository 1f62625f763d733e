// The keyboard hook on Qt: an event filter on the application.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include "control/keyboard_hook.h"
#include "control/qt_keystroke.h"

namespace tq780 {
namespace {

int installed_hooks = 0;

class QtKeyboardHook : public QObject, public KeyboardHook {
 public:
  QtKeyboardHook(QCoreApplication* app, KeystrokeProc proc) : app_(app), proc_(std::move(proc)) {
    app_->installEventFilter(this);
    ++installed_hooks;
  }
  ~QtKeyboardHook() override {
    if (app_) app_->removeEventFilter(this);
    --installed_hooks;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    // The application sees each key event twice: delivered to the window and again when the
    // window forwards it to the focus widget. Take it once, at the window.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && receiver->isWindowType()) {
      if (auto stroke = KeystrokeFromQtEvent(*static_cast<QKeyEvent*>(event))) {
        // The procedure may remove this hook (capture turned off from an event handler): call a
        // copy and touch nothing of this object afterwards.
        KeystrokeProc proc = proc_;
        proc(*stroke);
      }
    }
    return false;  // never swallow a keystroke
  }

 private:
  QPointer<QCoreApplication> app_;
  KeystrokeProc proc_;
};

}  // namespace

std::unique_ptr<KeyboardHook> InstallKeyboardHook(KeystrokeProc proc) {
  // Key events exist only in a GUI application, and reach a filter only on its own thread.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  return std::make_unique<QtKeyboardHook>(app, std::move(proc));
}

int InstalledKeyboardHooks() { return installed_hooks; }

}  // namespace tq780
