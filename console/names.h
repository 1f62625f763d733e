// The console's side of the scan-code name table: its lookups on the console's state and the
// small displays of codes and names on rows 19..23.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "layout/scan_names.h"

namespace tq780::console {

// The table's lookups, for the console's state.
using layout::BuildNameTable;
using layout::LookupKeyName;
inline std::string LookupKeyName(const Console& c, std::string_view codeText) {
  return LookupKeyName(c.nameTable, codeText);
}
// Rebuilds the stroke names of keys 1..84 of the console's key map.
inline void BuildKeyNames(Console& c) { layout::BuildKeyNames(c.nameTable, c.keyMap); }

// Writes a code list (element 0 the count, then the bytes) on rows 19 and 20: the last 40
// bytes when there are more.
void ShowCodeList(Screen& screen, const std::array<std::int16_t, 71>& codes);
// Writes a name list (element 0 the count as text, then the names) on rows 22 and 23: the
// last names that fit the two rows.
void ShowNameList(Screen& screen, const std::array<std::string, 31>& names);

// Running displays of the key capture; "RESET" starts one over.
void AppendCodeText(Console& c, std::string_view text);
void AppendNameText(Console& c, std::string_view text);

// Drops every key waiting in the input.
void FlushKeyboard(KeyInput& keys);

}  // namespace tq780::console
