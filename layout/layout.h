// A keyboard layout as the programs of the suite exchange it: the 84 keys with their labels,
// key-code strings and merged blocks (on the grid of layout/grid.h), the optional keyboard
// settings, and the code page that labels take in a key table. No file format and no toolkit
// is known here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/grid.h"

namespace tq780::layout {

inline constexpr int kMaxCodes = 64;    // codes of one key-code string
inline constexpr int kLabelBytes = 21;  // a label in a key table, in its code page
inline constexpr int kMaxDelay = 63;
// The keyboard ends a key's string at this byte, so no key can hold it as a code.
inline constexpr uint8_t kEndMarkerCode = 0xF7;

// The keyboard types and their COD tables.
enum class KeyboardType { kUs, kGerman, kFrench, kSpanish };
std::string_view KeyboardTypeName(KeyboardType type);  // "us", "german", "french", "spanish"
std::optional<KeyboardType> ParseKeyboardType(std::string_view name);

// Each setting is optional; one that is absent is not sent.
struct Settings {
  std::optional<bool> buzzer;
  std::optional<int> delay;  // 0..63; the tool's speed slider is 63 - delay
  std::optional<bool> msr_sentinels;
  std::optional<bool> msr_cr;
  std::optional<KeyboardType> type;
  bool operator==(const Settings&) const = default;
};

// Where a label came from in a key table, kept when its text does not give its bytes back
// (bytes of another code page, a character cut at the end of the field): the bytes and the
// text they were read as. While the label still reads as that text it is written back with
// those bytes, so that a label nobody edited survives a code page that cannot hold it.
struct StoredLabel {
  std::string bytes;
  std::string text;  // UTF-8
  bool operator==(const StoredLabel&) const = default;
};

struct Key {
  std::string label;  // UTF-8; line breaks as "\n"
  std::optional<StoredLabel> stored;
  std::vector<uint8_t> codes;  // at most 64
  Block block = Block::k1x1;   // on the top-left key of a merged block
  bool operator==(const Key&) const = default;
};

struct Layout {
  // A layout of 84 empty keys, each labelled with its number.
  Layout();

  std::array<Key, kKeyCount> keys;  // key number n at index n - 1
  Settings settings;
  std::string codepage = "cp1252";  // "cp1252", "cp950" or "cp936"

  Key& key(int number) { return keys[static_cast<size_t>(number - 1)]; }
  const Key& key(int number) const { return keys[static_cast<size_t>(number - 1)]; }
  bool operator==(const Layout&) const = default;
};

// The index of the first code a key cannot hold (the end marker), -1 when it can hold all.
int FirstUnholdableCode(const std::vector<uint8_t>& codes);
// Why a key cannot hold its code j (0-based): "key 5: code 3 is F7, ...".
std::string UnholdableCodeMessage(int key_number, int index);

// The label a key has when nobody gave it one: its number.
std::string DefaultLabel(int number);
// A key that a layout file need not list: its number as label, no codes, no block.
bool IsDefaultKey(const Key& key, int number);

}  // namespace tq780::layout
