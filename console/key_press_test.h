// The key press test ("K" on the test screen): every make code the keyboard sends is shown
// and counted at the grid places whose position code it matches, until 82 places have been
// seen or the operator leaves with F10 or Ctrl+] at the PC's own terminal.
#pragma once

#include <string>

#include "console/console.h"
#include "console/keystroke_source.h"

namespace tq780::console {

inline constexpr int kPositionsToSee = 82;
// F10 or Ctrl+] at the PC's terminal, never a keystroke of the keyboard under test: on the
// simulated keyboard in a terminal they are kept from the keyboard while the test runs.
// Many terminal emulators take F10 for their menu; Ctrl+] they leave alone.
inline const std::string kKeyPressExitKey(1, static_cast<char>(180));
inline const std::string kKeyPressSecondExitKey(1, '\x1D');
inline constexpr const char* kKeyPressExitText =
    "KEY PRESS TEST ( PRESS [F10] OR [CTRL+]] KEY TO EXIT )";

// Reads TQ780.KEY and runs the test on the console's keystroke source (the controller
// port when it has none).
void RunKeyPressTest(Console& c);
void RunKeyPressTest(Console& c, KeystrokeSource& source);

}  // namespace tq780::console
