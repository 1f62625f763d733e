// The window's key buttons as pieces of a legend sheet: each free key and each merged block
// once, with the label its button shows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "layout/code_page.h"
#include "legends/piece.h"
#include "tool/key_file_record.h"

namespace tq780::tool {

class KeyButton;

// key_width and key_height: one key unit in pixels. Labels are what a key table in `page`
// keeps of them, as a save writes them; a label cut for that is named in `warnings`.
std::vector<legends::LegendPiece> LegendPieces(const std::array<KeyButton*, kKeyCount>& keys,
                                               int key_width, int key_height,
                                               const layout::CodePage& page,
                                               std::vector<std::string>* warnings = nullptr);

}  // namespace tq780::tool
