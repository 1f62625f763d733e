/*
 * Supplies the names of the keyboard types and the default state of a key, which the Layout
 * constructor gives to all 84 keys.
 */
#include "layout/layout.h"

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
      break;
  }
  return "us";
}

std::optional<KeyboardType> ParseKeyboardType(std::string_view name) {
  // A type missing from this list would have a name that does not parse.
  for (KeyboardType type :
       {KeyboardType::kUs, KeyboardType::kGerman, KeyboardType::kFrench, KeyboardType::kSpanish}) {
    if (name == KeyboardTypeName(type)) return type;
  }
  return std::nullopt;
}

Layout::Layout() {
  for (int n = 1; n <= kKeyCount; ++n) key(n).label = DefaultLabel(n);
}

std::string DefaultLabel(int number) { return std::to_string(number); }

// Stored bytes make a key worth listing even when its label is its number: left out, they would be
// lost.
bool IsDefaultKey(const Key& key, int number) {
  return key.label == DefaultLabel(number) && !key.stored && key.codes.empty() &&
         key.block == Block::k1x1;
}

}  // namespace tq780::layout
