/*
 * Checks how a Qt key event becomes a keystroke, on events built by hand with the native code X11
 * would give. A table covers events that yield a keystroke, and a separate test covers the one
 * that yields none.
 */
#include "control/qt_keystroke.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QKeyEvent>

namespace tq780 {
namespace {

struct Row {
  const char* what;
  QEvent::Type type;
  int qt_key;
  quint32 native;  // as X11 gives it
  Qt::KeyboardModifiers mods;
  bool auto_repeat;
  int vk;
  uint16_t flags;
};

TEST(KeystrokeFromQtEvent, FlagsWordAndVirtualKey) {
  const auto press = QEvent::KeyPress;
  const auto release = QEvent::KeyRelease;
  // The low byte of the flags is the scan code and the rest is state. For A, scan 0x1E stays
  // 0x001E when pressed, is 0x401E when repeated and 0xC01E when released. An extended key adds
  // 0x0100 and Alt adds 0x2000, so Alt with F4 is 0x203E.
  const Row rows[] = {
      {"press", press, Qt::Key_A, KEY_A + 8, Qt::NoModifier, false, 65, 0x001E},
      {"typematic repeat", press, Qt::Key_A, KEY_A + 8, Qt::NoModifier, true, 65, 0x401E},
      {"release", release, Qt::Key_A, KEY_A + 8, Qt::NoModifier, false, 65, 0xC01E},
      {"extended", press, Qt::Key_Up, KEY_UP + 8, Qt::NoModifier, false, 38, 0x0148},
      {"with Alt", press, Qt::Key_F4, KEY_F4 + 8, Qt::AltModifier, false, 115, 0x203E},
      {"keypad 8", press, Qt::Key_8, KEY_KP8 + 8, Qt::KeypadModifier, false, 104, 0x0048},
      {"keypad Up", press, Qt::Key_Up, KEY_KP8 + 8, Qt::KeypadModifier, false, 38, 0x0048},
      // X11 reports both Windows keys as Meta.
      {"left Windows", press, Qt::Key_Meta, KEY_LEFTMETA + 8, Qt::NoModifier, false, 91, 0x015B},
      {"right Windows", release, Qt::Key_Meta, KEY_RIGHTMETA + 8, Qt::MetaModifier, false, 92,
       0xC15C},
      {"right Windows as Super_R", press, Qt::Key_Super_R, KEY_RIGHTMETA + 8, Qt::NoModifier, false,
       92, 0x015C},
      {"no native code", press, Qt::Key_A, 0, Qt::NoModifier, false, 65, 0x0000},
      {"unknown key", release, Qt::Key_unknown, 250 + 8, Qt::NoModifier, false, 0, 0xC000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The closing 3 is the event's count, which has to come out as the repeat in each row.
    QKeyEvent event(r.type, r.qt_key, r.mods, r.native, 0, 0, {}, r.auto_repeat, 3);
    const auto stroke = KeystrokeFromQtEvent(event);
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->virtual_key, r.vk);
    EXPECT_EQ(stroke->flags, r.flags);
    EXPECT_EQ(stroke->repeat, 3);
  }
}

TEST(KeystrokeFromQtEvent, AutoRepeatedReleaseIsNoKeystroke) {
  // Differs from the table's release row in the auto-repeat mark, which alone turns the result
  // into nothing.
  QKeyEvent event(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, KEY_A + 8, 0, 0, "a", true);
  EXPECT_FALSE(KeystrokeFromQtEvent(event).has_value());
}

}  // namespace
}  // namespace tq780
