// A layout as a person reads it (a table) and as a script reads it (JSON): per key its
// label, block, codes in hexadecimal and stroke names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "layout/layout.h"

namespace tq780::layout {

// One line per key that is not default, after the settings; a covered key says which
// block covers it.
std::string LayoutTable(const Layout& layout);

// {"codepage", "settings": {...present ones}, "keys": [{"key", "label", "block",
// "covered_by" (a covered key), "codes" ("12 1C"), "strokes": [...]}]}, every key.
nlohmann::json LayoutJson(const Layout& layout);

}  // namespace tq780::layout
