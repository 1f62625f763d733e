// Text from a file, made safe to print in a message: a terminal acts on control characters
// and escape sequences, so a data file could retitle or recolour it.
#pragma once

#include <string>
#include <string_view>

namespace tq780 {

// `text` with every byte outside printable ASCII written as \xNN, and a backslash as \\.
std::string Printable(std::string_view text);

}  // namespace tq780
