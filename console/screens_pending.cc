// Screens of the main menu that are not built yet. Each is replaced by its own file.
#include "console/screens.h"

namespace tq780::console {

void RunKeyCodeEditor(Console& c) { c.screen.Beep(); }

}  // namespace tq780::console
