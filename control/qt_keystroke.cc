#include "control/qt_keystroke.h"

#include <QKeyEvent>

#include "control/virtual_keys.h"
#include "device/linux_key_codes.h"

namespace tq780 {

std::optional<Keystroke> KeystrokeFromQtEvent(const QKeyEvent& event) {
  const bool release = event.type() == QEvent::KeyRelease;
  if (release && event.isAutoRepeat()) return std::nullopt;
  const KeyTransition transition = release                ? KeyTransition::kRelease
                                   : event.isAutoRepeat() ? KeyTransition::kRepeat
                                                          : KeyTransition::kPress;

  // Events made by a program rather than a keyboard carry no native scan code: flags of scan 0.
  const quint32 native = event.nativeScanCode();
  const Set1Key key =
      native >= kXkbKeycodeOffset ? Set1FromLinuxKey(native - kXkbKeycodeOffset) : Set1Key{};
  uint16_t flags = key.scan | TransitionBits(transition);
  if (key.extended) flags |= kExtendedKey;
  if (event.modifiers() & Qt::AltModifier) flags |= kAltHeld;

  Keystroke stroke;
  stroke.virtual_key =
      VirtualKeyFromQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
  // X11 names both Windows keys Meta, so the Qt key cannot tell them apart; the key can.
  if (key.extended && (stroke.virtual_key == vk::kLWin || stroke.virtual_key == vk::kRWin)) {
    if (key.scan == 0x5B) stroke.virtual_key = vk::kLWin;
    if (key.scan == 0x5C) stroke.virtual_key = vk::kRWin;
  }
  stroke.repeat = static_cast<uint16_t>(event.count());
  stroke.flags = flags;
  return stroke;
}

}  // namespace tq780
