// The scan-code name table (set-2 make code to a key name), the lookup, the rebuild of all
// stroke names from the key map, and the small displays of codes and names on rows 19..23.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace tq780::console {

inline constexpr int kNameRowCount = 89;
inline constexpr int kMaxStrokeNames = 30;
inline constexpr const char* kUnknownName = "<UNKNOW>";

// Fills rows 1..89.
void BuildNameTable(NameTable& table);

// The name of the first byte named in `codeText` ("1C", "5", "76  F0  76  ", "E0  11"), or
// "<UNKNOW>". Only the first two characters of a row's code text count, and the first
// matching row wins.
std::string LookupKeyName(const NameTable& table, std::string_view codeText);
inline std::string LookupKeyName(const Console& c, std::string_view codeText) {
  return LookupKeyName(c.nameTable, codeText);
}

// The stroke names of one key-code string: each keystroke's make code named, its break
// left out.
std::vector<std::string> StrokeNames(const NameTable& table, const std::int16_t* codes, int count);

// Rebuilds the stroke count and stroke names of keys 1..84 from their code bytes. A key
// that would need more than 30 names keeps the first 30 (and a count of 30).
void BuildKeyNames(const NameTable& table, std::array<KeySlot, 129>& keyMap);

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
