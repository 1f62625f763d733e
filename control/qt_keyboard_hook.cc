// The keyboard hook on Qt: an event filter on the application.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <vector>

#include "control/chord_order.h"
#include "control/keyboard_hook.h"
#include "control/qt_keystroke.h"
#include "control/release_holdback.h"

namespace tq780 {
namespace {

int installed_hooks = 0;

// How long a release waits for the press that would make it half of an auto-repeat pair. The
// press is sent with it, so it only waits for Qt to read it.
constexpr int kReleaseHoldMs = 50;

class QtKeyboardHook : public QObject, public KeyboardHook {
 public:
  QtKeyboardHook(QCoreApplication* app, KeystrokeProc proc, bool hold_releases)
      : app_(app), proc_(std::move(proc)), hold_releases_(hold_releases) {
    timer_.setSingleShot(true);
    timer_.setInterval(kReleaseHoldMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { HandOn(holdback_.Release()); });
    app_->installEventFilter(this);
    ++installed_hooks;
  }
  ~QtKeyboardHook() override {
    if (app_) app_->removeEventFilter(this);
    --installed_hooks;
  }

  void HandOnHeld() override {
    timer_.stop();
    HandOn(holdback_.Release());
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    // The application sees each key event twice: delivered to the window and again when the
    // window forwards it to the focus widget. Take it once, at the window.
    if (!receiver->isWindowType()) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      const auto& key = *static_cast<QKeyEvent*>(event);
      const auto stroke = KeystrokeFromQtEvent(key);
      if (!stroke) return false;
      if (!hold_releases_) {
        HandOn(*stroke);
        return false;
      }
      std::vector<Keystroke> now = holdback_.Take(*stroke, key.nativeScanCode(), key.timestamp());
      if (holdback_.Holding()) {
        timer_.start();
      } else {
        timer_.stop();
      }
      HandOn(now);
    } else if (type == QEvent::MouseButtonPress && holdback_.Holding()) {
      // A click may turn capture off: the key let go of before it counts.
      HandOnHeld();
    }
    return false;  // never swallow an event
  }

 private:
  // The procedure may remove this hook (capture turned off from an event handler): call a
  // copy, and stop once this object is gone.
  void HandOn(const std::vector<Keystroke>& strokes) {
    std::vector<Keystroke> ordered;
    for (const Keystroke& s : strokes) {
      for (const Keystroke& o : chord_.Take(s)) ordered.push_back(o);
    }
    const QPointer<QtKeyboardHook> alive(this);
    const KeystrokeProc proc = proc_;
    for (const Keystroke& s : ordered) {
      if (!alive) return;
      proc(s);
    }
  }
  void HandOn(const std::optional<Keystroke>& stroke) {
    if (stroke) HandOn(std::vector<Keystroke>{*stroke});
  }
  void HandOn(const Keystroke& stroke) { HandOn(std::vector<Keystroke>{stroke}); }

  QPointer<QCoreApplication> app_;
  KeystrokeProc proc_;
  const bool hold_releases_;
  ReleaseHoldback holdback_;
  ChordOrder chord_;
  QTimer timer_;
};

}  // namespace

std::unique_ptr<KeyboardHook> InstallKeyboardHook(KeystrokeProc proc) {
  // Key events exist only in a GUI application, and reach a filter only on its own thread.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  // Only X11 sends a held key as release and press pairs that Qt may leave unmarked.
  const bool hold_releases = QGuiApplication::platformName() == QLatin1String("xcb");
  return std::make_unique<QtKeyboardHook>(app, std::move(proc), hold_releases);
}

int InstalledKeyboardHooks() { return installed_hooks; }

}  // namespace tq780
