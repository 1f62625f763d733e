#include "control/qt_keystroke.h"

#include <QKeyEvent>

#include "device/linux_key_codes.h"
#include "control/virtual_keys.h"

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
  stroke.repeat = static_cast<uint16_t>(event.count());
  stroke.flags = flags;
  return stroke;
}

}  // namespace tq780
