// The key-code editor: the command loop on the layout screen, the Set To menu of six fixed
// function-key strings, and clearing a key's codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace tq780::console {

// One fixed string of the Set To menu.
struct SetToChoice {
  std::vector<std::int16_t> codes;
  std::vector<std::string> names;
};
// Choices "1" to "6" in order.
const std::array<SetToChoice, 6>& SetToChoices();

// The Set To menu for the selected key (Enter in the editor).
void RunSetToMenu(Console& c);

// Code count and code entries 1..65 of the key become 0; the stroke names stay.
void ClearKeyCodes(Console& c, int keyNumber);

// Waits for one key and returns it whole (the rest of a half-read key, if one is left).
std::string NextKey(Console& c);

}  // namespace tq780::console
