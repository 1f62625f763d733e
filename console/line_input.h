// Line input with echo on the console screen, and the whole-number prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace tq780::console {

// Reads a line typed at the screen's cursor, echoing it into the screen model; Backspace
// takes back the last character, Enter ends the line (not included). Keys without a
// character are ignored.
std::string ReadLine(Console& c);

// Writes `prompt` at the cursor and reads a whole number. An answer that is not a whole
// number in -32768..32767 is refused: beep, and the same prompt is asked again at the same
// place with the old answer blanked.
std::int16_t InputNumber(Console& c, std::string_view prompt);

}  // namespace tq780::console
