// The control's drawing on Qt: on a host's QPainter, or on plain ARGB pixels.
#pragma once

#include <cstdint>

#include "control/control_base.h"

namespace tq780::control {

// `painter` is a QPainter*.
void DrawOnPainter(ControlBase& control, void* painter, const Rect& bounds);
// The whole image is the bounds; false for an unusable buffer.
bool DrawOnPixels(ControlBase& control, std::uint32_t* pixels, int width, int height, int stride);

}  // namespace tq780::control
