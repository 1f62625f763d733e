#pragma once

#include <optional>

#include "control/keystroke.h"

class QKeyEvent;

namespace tq780 {

// The keystroke of a Qt key event whose native scan code is the Linux key code plus 8 (X11,
// Wayland). Nothing for an auto-repeated release: X11 sends a held key as pairs of release and
// press both marked auto-repeat, and only the press is a keystroke (the typematic repeat).
std::optional<Keystroke> KeystrokeFromQtEvent(const QKeyEvent& event);

}  // namespace tq780
