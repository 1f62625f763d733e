// The stroke names of a key-code string, as the console shows them: the make code of each
// keystroke named ("<Shift>", "A"), its break left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tq780::layout {

std::vector<std::string> StrokeNameList(const std::vector<uint8_t>& codes);
// The names with one blank between them.
std::string JoinedStrokeNames(const std::vector<uint8_t>& codes);

}  // namespace tq780::layout
