// The title of the terminal's window, for terminals that have one. The title shown before
// is saved on the terminal's own title stack and put back at the end.
#pragma once

#include <cstdio>
#include <string>

namespace tq780::console {

// Nothing when `out` is no terminal or TERM names a terminal without a title (dumb).
void PushTerminalTitle(std::FILE* out, const std::string& title);
void PopTerminalTitle(std::FILE* out);

}  // namespace tq780::console
