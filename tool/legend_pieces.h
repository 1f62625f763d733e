// The window's key buttons as pieces of a legend sheet: each free key and each merged block
// once, with the label its button shows.
#pragma once

#include <array>
#include <vector>

#include "legends/piece.h"
#include "tool/key_file_record.h"

namespace tq780::tool {

class KeyButton;

// key_width and key_height: one key unit in pixels.
std::vector<legends::LegendPiece> LegendPieces(const std::array<KeyButton*, kKeyCount>& keys,
                                               int key_width, int key_height);

}  // namespace tq780::tool
