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
using layout::BuildKeyNames;
using layout::BuildNameTable;
using layout::LookupKeyName;
inline std::string LookupKeyName(const Console& c, std::string_view codeText) {
  return LookupKeyName(c.nameTable, codeText);
}

// Writes a code list (element 0 the count, then the bytes) on rows 19 and 20: the last 40
// bytes when there are more.
void ShowCodeList(Screen& screen, const std::array<std::int16_t, 71>& codes);
// Writes a name list (element 0 the count as text, then the names) on rows 22 and 23: the
// last names that fit the two rows.
void ShowNameList(Screen& screen, const std::array<std::string, 31>& names);

// A running display of the key capture: used width of the current line, the current line
// (0 or 1) and the current screen row.
struct RunningDisplay {
  int width = 0;
  int line = 0;
  int row = 0;
};

// The running displays of the key capture, codes on rows 19 and 20 and names on rows 22 and
// 23; "RESET" starts one over.
void AppendCodeText(Screen& screen, RunningDisplay& display, std::string_view text);
void AppendNameText(Screen& screen, RunningDisplay& display, std::string_view text);

}  // namespace tq780::console
