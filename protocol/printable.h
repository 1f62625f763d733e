// Text from a file, the environment or a lock, made safe to print: a terminal acts on control
// characters and escape sequences, so a data file could retitle, clear or recolour it.
#pragma once

#include <string>
#include <string_view>

namespace tq780 {

// `text` with every byte a terminal could act on written as \xNN: C0 controls, DEL, C1
// controls (as single bytes or as UTF-8), bytes that are no UTF-8, and the characters that
// turn the direction of text; a backslash as \\, so that nothing poses as an escape. Valid
// UTF-8 text (labels in other scripts) stays as it is.
std::string Printable(std::string_view text);

// The same filter for a whole message as it goes to the terminal: its line feeds and tabs
// stay, and so do backslashes, since parts of it may have been made Printable already.
std::string PrintableMessage(std::string_view text);

}  // namespace tq780
