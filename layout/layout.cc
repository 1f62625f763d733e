/*
 * Names keyboard types and gives keys their defaults. The constructor labels keys through
 * DefaultLabel and IsDefaultKey compares with the same function, so the keys of a fresh Layout
 * count as default.
 */
#include "layout/layout.h"

#include <string>

namespace tq780::layout {

std::string_view KeyboardTypeName(KeyboardType type) {
  switch (type) {
    case KeyboardType::kGerman:
      return "german";
    case KeyboardType::kFrench:
      return "french";
    case KeyboardType::kSpanish:
      return "spanish";
    case KeyboardType::kUs:
      // Leaves the switch for the last return, which also answers for a value outside the enum.
      break;
  }
  return "us";
}

std::optional<KeyboardType> ParseKeyboardType(std::string_view name) {
  for (KeyboardType type :
       {KeyboardType::kUs, KeyboardType::kGerman, KeyboardType::kFrench, KeyboardType::kSpanish}) {
    if (name == KeyboardTypeName(type)) return type;
  }
  return std::nullopt;
}

Layout::Layout() {
  for (int n = 1; n <= kKeyCount; ++n) key(n).label = DefaultLabel(n);
}

int FirstUnholdableCode(const std::vector<uint8_t>& codes) {
  for (size_t j = 0; j < codes.size(); ++j) {
    if (codes[j] == kEndMarkerCode) return static_cast<int>(j);
  }
  return -1;
}

// index counts from 0 and the message from 1: for {0x1C, 0xF7}, FirstUnholdableCode gives 1 and
// this says "code 2".
std::string UnholdableCodeMessage(int key_number, int index) {
  return "key " + std::to_string(key_number) + ": code " + std::to_string(index + 1) +
         " is F7, the end marker of a key's string, which the keyboard would cut there";
}

std::string DefaultLabel(int number) { return std::to_string(number); }

bool IsDefaultKey(const Key& key, int number) {
  return key.label == DefaultLabel(number) && !key.stored && key.codes.empty() &&
         key.block == Block::k1x1;
}

}  // namespace tq780::layout
