// The text layout file (.toml): a layout a person reads, writes and keeps in version control.
#pragma once

#include <string>
#include <string_view>

#include "layout/layout.h"

namespace tq780::layout {

inline constexpr const char* kLayoutFormat = "tq780-layout 1";

// Reads a layout file's text. name is how errors call the file; an error names it, the
// line and column, and the key ("keys.toml:12:8: key 5: unknown key name {Foo}"). Empty
// when the layout was read.
std::string ReadLayoutText(std::string_view text, const std::string& name, Layout* layout);

// The text of a layout file: the keys that are not default, each with its codes in
// hexadecimal (never as text) and their stroke names in a comment.
std::string WriteLayoutText(const Layout& layout);

}  // namespace tq780::layout
