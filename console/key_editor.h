// The key-code editor: the command loop on the layout screen, the Set To menu of six fixed
// function-key strings, and clearing a key's codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/editor.h"

namespace tq780::console {

// One fixed string of the Set To menu.
struct SetToChoice {
  std::vector<std::int16_t> codes;
  std::vector<std::string> names;
};
// Choices "1" to "6" in order.
const std::array<SetToChoice, 6>& SetToChoices();

// The Set To menu for the selected key (Enter in the editor).
void RunSetToMenu(Console& c, Editor& e);

// Code count and code entries 1..65 of the key become 0; the stroke names stay.
void ClearKeyCodes(KeySlot& slot);

}  // namespace tq780::console
