// Capture through Qt key events delivered as the platform delivers them: to the window, with the
// native scan code X11 gives (Linux key code + 8), which forwards them to the focus widget.
#include "control/key_capture.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "control/automation.h"
#include "control/tq780x_ctrl.h"

namespace tq780 {
namespace {

class NoPort : public control::PortDriver {
 public:
  int InstallDriver() override { return 0; }
  int Open() override { return 0; }
  int Command(unsigned char) override { return 0; }
  void OutSts(unsigned char) override {}
  void Close() override {}
};

// A control with a host's event sink that writes what it receives as text: "vk65" for
// OnVirtualKey, two hex digits for each KeyCodeEvent.
class Control : public control::EventTarget {
 public:
  Control() { ctrl.SetEventTarget(this); }
  void FireEvent(int dispid, std::int16_t argument) override {
    if (on_event) on_event();
    if (dispid == control::kOnVirtualKey) {
      Put(log, "vk" + std::to_string(argument));
    } else {
      Put(log, Hex(argument));
    }
  }
  // The codes stored in the current key.
  std::string Stored() const {
    std::string text;
    for (std::int16_t i = 0; i < ctrl.GetKeyCodeLen(); ++i) Put(text, Hex(ctrl.GetKeyCode(i)));
    return text;
  }

  NoPort port;
  control::CTQ780XCtrl ctrl{port};
  std::string log;
  std::function<void()> on_event;

 private:
  static std::string Hex(int code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", code & 0xFFFF);
    return hex;
  }
  static void Put(std::string& text, const std::string& s) {
    text += (text.empty() ? "" : " ") + s;
  }
};

class CaptureThroughQt : public ::testing::Test {
 protected:
  void SetUp() override {
    edit_ = new QLineEdit(&window_);
    window_.show();
    window_.activateWindow();
    edit_->setFocus();
    ASSERT_NE(window_.windowHandle(), nullptr);
  }

  // One key event as the platform sends it: spontaneous, to the window.
  void Send(QEvent::Type type, int qt_key, unsigned linux_key, const QString& text = {},
            bool auto_repeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(type, qt_key, mods, linux_key + 8, 0, 0, text, auto_repeat);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window_.windowHandle(), &event);
  }
  void Type(int qt_key, unsigned linux_key, const QString& text = {},
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::KeyPress, qt_key, linux_key, text, false, mods);
    Send(QEvent::KeyRelease, qt_key, linux_key, text, false, mods);
  }

  QWidget window_;
  QLineEdit* edit_ = nullptr;
};

TEST_F(CaptureThroughQt, RecordsEachKeystrokeOnceAndLetsItThrough) {
  Control control;
  control.ctrl.SetCapKeyData(true);
  ASSERT_TRUE(control.ctrl.GetCapKeyData());
  Type(Qt::Key_A, KEY_A, "a");
  Type(Qt::Key_B, KEY_B, "b");
  EXPECT_EQ(control.log, "vk65 1C F0 1C vk66 32 F0 32");
  EXPECT_EQ(edit_->text(), "ab");
}

TEST_F(CaptureThroughQt, ShiftEnclosesTheLetter) {
  Control control;
  control.ctrl.SetCapKeyData(true);
  Send(QEvent::KeyPress, Qt::Key_Shift, KEY_LEFTSHIFT);
  Type(Qt::Key_A, KEY_A, "A", Qt::ShiftModifier);
  Send(QEvent::KeyRelease, Qt::Key_Shift, KEY_LEFTSHIFT, {}, false, Qt::ShiftModifier);
  EXPECT_EQ(control.log, "vk16 12 vk65 1C F0 1C F0 12");
  EXPECT_EQ(edit_->text(), "A");
}

TEST_F(CaptureThroughQt, HeldKeyArrivesAsAutoRepeatedReleaseAndPressPairs) {
  Control control;
  control.ctrl.SetCapKeyData(true);
  Send(QEvent::KeyPress, Qt::Key_A, KEY_A, "a");
  for (int i = 0; i < 3; ++i) {
    Send(QEvent::KeyRelease, Qt::Key_A, KEY_A, "a", true);
    Send(QEvent::KeyPress, Qt::Key_A, KEY_A, "a", true);
  }
  EXPECT_EQ(control.log, "vk65");
  Send(QEvent::KeyRelease, Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.log, "vk65 1C F0 1C");
  EXPECT_EQ(edit_->text(), "aaaa");  // the repeats still type
}

TEST_F(CaptureThroughQt, ExtendedKeysByTheirNativeScanCodes) {
  struct Row {
    int qt_key;
    unsigned linux_key;
    Qt::KeyboardModifiers mods;
    const char* want;
  } rows[] = {
      {Qt::Key_Control, KEY_RIGHTCTRL, Qt::NoModifier, "vk17 E0 14 E0 F0 14"},
      {Qt::Key_AltGr, KEY_RIGHTALT, Qt::NoModifier, "vk18 E0 11 E0 F0 11"},
      {Qt::Key_Insert, KEY_INSERT, Qt::NoModifier, "vk45 E0 70 E0 F0 70"},
      {Qt::Key_Enter, KEY_KPENTER, Qt::KeypadModifier, "vk13 E0 5A E0 F0 5A"},
      {Qt::Key_Slash, KEY_KPSLASH, Qt::KeypadModifier, "vk111 E0 4A E0 F0 4A"},
      {Qt::Key_Super_L, KEY_LEFTMETA, Qt::NoModifier, "vk91 E0 1F E0 F0 1F"},
      {Qt::Key_Menu, KEY_COMPOSE, Qt::NoModifier, "vk93 E0 2F E0 F0 2F"},
      {Qt::Key_NumLock, KEY_NUMLOCK, Qt::NoModifier, "vk144 77 F0 77"},
      {Qt::Key_Pause, KEY_PAUSE, Qt::NoModifier, "vk19 E1 14 77 E1 F0 14 F0 77"},
      {Qt::Key_Print, KEY_SYSRQ, Qt::NoModifier, "vk44 E0 7C E0 F0 7C"},
      {Qt::Key_F5, KEY_F5, Qt::NoModifier, "vk116 03 F0 03"},
  };
  for (const Row& r : rows) {
    Control control;
    control.ctrl.SetCapKeyData(true);
    Type(r.qt_key, r.linux_key, {}, r.mods);
    EXPECT_EQ(control.log, r.want) << r.linux_key;
  }
}

TEST_F(CaptureThroughQt, KeyWithoutNativeScanCodeIsNotTranslated) {
  Control control;
  control.ctrl.SetCapKeyData(true);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");  // made by a program
  QSpontaneKeyEvent::setSpontaneous(&press);
  QCoreApplication::sendEvent(window_.windowHandle(), &press);
  EXPECT_EQ(control.log, "");
  EXPECT_EQ(edit_->text(), "a");
}

TEST_F(CaptureThroughQt, TurningCaptureOnTwiceInstallsOneHook) {
  Control control;
  control.ctrl.SetCapKeyData(true);
  control.ctrl.SetCapKeyData(true);
  EXPECT_EQ(InstalledKeyboardHooks(), 1);
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.log, "vk65 1C F0 1C");
  control.ctrl.SetCapKeyData(false);
  control.ctrl.SetCapKeyData(false);  // off when off: nothing
  EXPECT_FALSE(control.ctrl.GetCapKeyData());
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
}

TEST_F(CaptureThroughQt, TheLastControlTurnedOnReceivesTheKeystrokes) {
  Control first, second;
  first.ctrl.SetCapKeyData(true);
  second.ctrl.SetCapKeyData(true);
  EXPECT_EQ(InstalledKeyboardHooks(), 2);
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(first.log, "");
  EXPECT_EQ(second.log, "vk65 1C F0 1C");  // once, though two hooks saw it

  second.ctrl.SetCapKeyData(false);  // clears the capturing control; the first keeps its hook
  Type(Qt::Key_B, KEY_B, "b");
  EXPECT_TRUE(first.ctrl.GetCapKeyData());
  EXPECT_EQ(first.log, "");

  first.ctrl.SetCapKeyData(true);
  Type(Qt::Key_C, KEY_C, "c");
  EXPECT_EQ(first.log, "vk67 21 F0 21");
  EXPECT_EQ(edit_->text(), "abc");
}

TEST_F(CaptureThroughQt, DestroyingTheControlTurnsCaptureOff) {
  auto control = std::make_unique<Control>();
  control->ctrl.SetCapKeyData(true);
  control.reset();
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
  Type(Qt::Key_A, KEY_A, "a");  // reaches no control (ASan would see a dangling one)
  EXPECT_EQ(edit_->text(), "a");
}

TEST_F(CaptureThroughQt, HostTurnsCaptureOffFromItsEventHandler) {
  Control control;
  control.ctrl.SetCapKeyData(true);
  control.on_event = [&] { control.ctrl.SetCapKeyData(false); };  // removes the calling hook
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.log, "vk65");  // the release is no longer seen
  EXPECT_FALSE(control.ctrl.GetCapKeyData());
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
  Type(Qt::Key_B, KEY_B, "b");
  EXPECT_EQ(control.log, "vk65");
  EXPECT_EQ(edit_->text(), "ab");
}

// On X11 the hook holds each release back until it knows the release is no auto-repeat; the
// hold ends only when the event loop runs again, so capture turned off right after the key is
// let go of ends it here, on every platform at the same point.
TEST_F(CaptureThroughQt, AReleaseStillHeldWhenCaptureEndsIsRecorded) {
  const bool holds = QGuiApplication::platformName() == QLatin1String("xcb");
  Control control;
  control.ctrl.SetKey(3);
  control.ctrl.SetCapKeyData(true);
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.log, holds ? "vk65" : "vk65 1C F0 1C");
  control.ctrl.SetCapKeyData(false);
  EXPECT_EQ(control.log, "vk65 1C F0 1C");
  EXPECT_EQ(control.Stored(), "1C F0 1C");
  EXPECT_EQ(InstalledKeyboardHooks(), 0);

  // The host turns capture off from its own handler while the held release is handed on.
  control.log.clear();
  control.ctrl.SetCapKeyData(true);
  Type(Qt::Key_C, KEY_C, "c");
  control.on_event = [&] { control.ctrl.SetCapKeyData(false); };
  control.ctrl.SetCapKeyData(false);
  EXPECT_EQ(control.log, "vk67 21 F0 21");
  EXPECT_FALSE(control.ctrl.GetCapKeyData());
  control.on_event = nullptr;

  // Destroyed while holding a release: the control is going, nothing is handed on.
  auto going = std::make_unique<Control>();
  going->ctrl.SetCapKeyData(true);
  Type(Qt::Key_B, KEY_B, "b");
  going.reset();
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
  QCoreApplication::processEvents();  // no hold of the hook that went may end now
}

// The host drops its last reference from inside an event that a keystroke fires: the control
// lives until that keystroke is translated, then goes, taking its hook with it.
TEST_F(CaptureThroughQt, HostReleasesTheControlFromAnEventOfAKeystroke) {
  tqx_object* factory = nullptr;
  ASSERT_EQ(DllGetClassObject(&TQX_CLSID_TQ780X, &TQX_IID_IClassFactory, &factory), TQX_S_OK);
  tqx_object* object = nullptr;
  ASSERT_EQ(factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IDispatch, &object), TQX_S_OK);
  factory->vtbl->Release(factory);
  tqx_object* point = nullptr;
  ASSERT_EQ(object->vtbl->FindConnectionPoint(object, &TQX_DIID__DTQ780XEvents, &point), TQX_S_OK);
  struct Host {
    tqx_object* control;
    std::string log;
  } host{object, {}};
  const tqx_event_sink sink{[](void* context, int32_t dispid, const tqx_variant* args, uint32_t) {
                              auto* h = static_cast<Host*>(context);
                              char text[8];
                              std::snprintf(text, sizeof text, dispid == 2 ? "vk%d" : "%02X",
                                            args[0].value);
                              h->log += (h->log.empty() ? "" : " ") + std::string(text);
                              if (dispid == 1 && h->control) {
                                h->control->vtbl->Release(h->control);
                                h->control = nullptr;
                              }
                            },
                            &host};
  uint32_t cookie = 0;
  ASSERT_EQ(point->vtbl->Advise(point, &sink, &cookie), TQX_S_OK);
  point->vtbl->Release(point);
  const tqx_variant on = tqx_bool(1);
  ASSERT_EQ(object->vtbl->Invoke(object, TQX_DISPID_CAPKEYDATA, TQX_DISPATCH_PROPERTYPUT, &on, 1,
                                 nullptr, nullptr),
            TQX_S_OK);
  ASSERT_EQ(InstalledKeyboardHooks(), 1);

  Type(Qt::Key_A, KEY_A, "a");  // released at the first code of the release
  EXPECT_EQ(host.log, "vk65 1C F0 1C");
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_OK);
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
  Type(Qt::Key_B, KEY_B, "b");
  EXPECT_EQ(host.log, "vk65 1C F0 1C");
  EXPECT_EQ(edit_->text(), "ab");
}

TEST_F(CaptureThroughQt, CodesGoToTheCurrentKey) {
  Control control;
  control.ctrl.SetKey(7);
  control.ctrl.SetCapKeyData(true);
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.Stored(), "1C F0 1C");

  // Key 0: the events fire, nothing is stored.
  control.log.clear();
  control.ctrl.SetKey(0);
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.log, "vk65 1C F0 1C");
  control.ctrl.SetKey(1);
  EXPECT_EQ(control.ctrl.GetKeyCodeLen(), 0);

  // A key one short of full takes the first byte; every byte is still reported.
  for (int i = 0; i < 63; ++i) control.ctrl.AddKeyCode(0x29);
  control.log.clear();
  Type(Qt::Key_A, KEY_A, "a");
  EXPECT_EQ(control.log, "vk65 1C F0 1C");
  EXPECT_EQ(control.ctrl.GetKeyCodeLen(), 64);
  EXPECT_EQ(control.ctrl.GetKeyCode(63), 0x1C);
}

}  // namespace
}  // namespace tq780
