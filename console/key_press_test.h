// The key press test ("K" on the test screen): every make code the keyboard sends is shown
// and counted at the grid places whose position code it matches, until 82 places have been
// seen or the operator leaves with F10 or Ctrl+] at the PC's own terminal.
#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "console/keystroke_source.h"
#include "console/keystrokes.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {

inline constexpr int kPositionsToSee = 82;
// F10 or Ctrl+] at the PC's terminal, never a keystroke of the keyboard under test: on the
// simulated keyboard in a terminal they are kept from the keyboard while the test runs.
// Many terminal emulators take F10 for their menu; Ctrl+] they leave alone.
inline const std::string kKeyPressExitKey(1, static_cast<char>(180));
inline const std::string kKeyPressSecondExitKey(1, '\x1D');
inline constexpr const char* kKeyPressExitText =
    "KEY PRESS TEST ( PRESS [F10] OR [CTRL+]] KEY TO EXIT )";

// Presses seen at each grid place (position 0..83) during one test.
using PressCounts = std::array<int, 84>;

// Reads TQ780.KEY over `codes`, which keep what it gave, and runs the test on the screens'
// keystroke source (the controller port when they have none). Returns the presses counted,
// all 0 when no test was run.
PressCounts RunKeyPressTest(Console& c, keyboard::PositionCodes& codes, const Keystrokes& k);
PressCounts RunKeyPressTest(Console& c, keyboard::PositionCodes& codes, const Tables& tables,
                            KeystrokeSource& source);

}  // namespace tq780::console
