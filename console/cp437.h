// The PC text screen's character set: what a byte held in a screen cell looks like on a
// Unicode terminal, or the nearest plain ASCII character on one without Unicode.
#pragma once

#include <cstdint>

namespace tq780::console {

// 0 and the blank give a blank; 0x21..0x7E themselves; the rest the PC's glyph (smileys,
// arrows, accented letters, box drawing, blocks, Greek).
char32_t Cp437ToUnicode(std::uint8_t byte);

// Lines and corners become - | +, shades and blocks #, anything else outside 0x20..0x7E ?.
char Cp437ToAscii(std::uint8_t byte);

}  // namespace tq780::console
