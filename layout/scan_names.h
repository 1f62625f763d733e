// The scan-code name table (set-2 make code to a key name), the lookup, and the stroke names
// of a key-code string and of a whole key map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/key_slot.h"

namespace tq780::layout {

inline constexpr int kNameRowCount = 89;
inline constexpr int kMaxStrokeNames = 30;
inline constexpr const char* kUnknownName = "<UNKNOW>";

// One row of the table: the key's code text ("76  F0  76  ") and its name.
struct NameRow {
  std::string code;
  std::string name;
};
using NameTable = std::array<NameRow, 90>;  // rows 1..89; row 0 is unused

// Fills rows 1..89.
void BuildNameTable(NameTable& table);

// The name of the first byte named in `codeText` ("1C", "5", "76  F0  76  ", "E0  11"), or
// "<UNKNOW>". Only the first two characters of a row's code text count, and the first
// matching row wins.
std::string LookupKeyName(const NameTable& table, std::string_view codeText);

// The stroke names of one key-code string: each keystroke's make code named, its break
// left out.
std::vector<std::string> StrokeNames(const NameTable& table, const std::int16_t* codes, int count);

// Rebuilds the stroke count and stroke names of keys 1..84 from their code bytes. A key
// that would need more than 30 names keeps the first 30 (and a count of 30).
void BuildKeyNames(const NameTable& table, KeyMap& keyMap);

}  // namespace tq780::layout
