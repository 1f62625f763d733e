/*
 * Turns key-code strings into readable stroke names. BuildNameTable must run first: it expands the
 * constant rows into code texts such as "76  F0  76  ", and the lookup then compares the first two
 * characters of those texts. StrokeNames strips the breaks from a code list and looks up what is
 * left, and BuildKeyNames does this for keys 1..84 of a key map, writing the results back into the
 * same slots. Nothing is kept between calls; the caller owns the table and the map.
 */
#include "layout/scan_names.h"

#include <algorithm>
#include <cstdio>

namespace tq780::layout {
namespace {

struct NameEntry {
  std::uint8_t make;
  bool extended;  // E0 before the make and the break
  const char* name;
};

// Rows 1..89 in order. Make code 71 appears twice (Delete and keypad "."); the lookup finds
// the first.
constexpr NameEntry kNames[kNameRowCount] = {
    {0x76, false, "<ESC>"},      {0x05, false, "<F1>"},        {0x06, false, "<F2>"},
    {0x04, false, "<F3>"},       {0x0C, false, "<F4>"},        {0x03, false, "<F5>"},
    {0x0B, false, "<F6>"},       {0x83, false, "<F7>"},        {0x0A, false, "<F8>"},
    {0x01, false, "<F9>"},       {0x09, false, "<F10>"},       {0x7E, false, "<Scroll Lock>"},
    {0x0E, false, "`"},          {0x16, false, "1"},           {0x1E, false, "2"},
    {0x26, false, "3"},          {0x25, false, "4"},           {0x2E, false, "5"},
    {0x36, false, "6"},          {0x3D, false, "7"},           {0x3E, false, "8"},
    {0x46, false, "9"},          {0x45, false, "0"},           {0x4E, false, "-"},
    {0x55, false, "="},          {0x66, false, "<Backspace>"}, {0x0D, false, "<Tab>"},
    {0x15, false, "Q"},          {0x1D, false, "W"},           {0x24, false, "E"},
    {0x2D, false, "R"},          {0x2C, false, "T"},           {0x35, false, "Y"},
    {0x3C, false, "U"},          {0x43, false, "I"},           {0x44, false, "O"},
    {0x4D, false, "P"},          {0x54, false, "["},           {0x5B, false, "]"},
    {0x5A, false, "<Enter>"},    {0x58, false, "<Caps Lock>"}, {0x1C, false, "A"},
    {0x1B, false, "S"},          {0x23, false, "D"},           {0x2B, false, "F"},
    {0x34, false, "G"},          {0x33, false, "H"},           {0x3B, false, "J"},
    {0x42, false, "K"},          {0x4B, false, "L"},           {0x4C, false, ";"},
    {0x52, false, "'"},          {0x12, false, "<Shift>"},     {0x1A, false, "Z"},
    {0x22, false, "X"},          {0x21, false, "C"},           {0x2A, false, "V"},
    {0x32, false, "B"},          {0x31, false, "N"},           {0x3A, false, "M"},
    {0x41, false, ","},          {0x49, false, "."},           {0x4A, false, "/"},
    {0x59, false, "<Shift>"},    {0x5D, false, "\\"},          {0x14, false, "<Ctrl>"},
    {0x11, false, "<Alt>"},      {0x29, false, "<Space>"},     {0x11, true, "<Alt>"},
    {0x14, true, "<Ctrl>"},      {0x70, false, "<Insert>"},    {0x6C, false, "<Home>"},
    {0x7D, false, "<PageUp>"},   {0x71, false, "<Delete>"},    {0x69, false, "<End>"},
    {0x7A, false, "<PageDown>"}, {0x75, false, "<Up>"},        {0x6B, false, "<Left>"},
    {0x72, false, "<Down>"},     {0x74, false, "<Right>"},     {0x77, false, "<NumLock>"},
    {0x4A, false, "/"},          {0x7C, false, "*"},           {0x7B, false, "-"},
    {0x79, false, "+"},          {0x71, false, "."},           {0x78, false, "<F11>"},
    {0x07, false, "<F12>"},      {0x73, false, "5"},
};

// Each byte as two hex digits and two blanks.
std::string CodeText(const NameEntry& e) {
  // Two digits and the terminating zero fit; a make code is one byte, so "%02X" cannot give more.
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", e.make);
  const std::string m = std::string(hex) + "  ";
  if (e.extended) return "E0  " + m + "E0  F0  " + m;
  return m + "F0  " + m;
}

// A byte held in a 16-bit entry, written as the console writes it ("1C", "5").
std::string ByteText(std::int16_t v) {
  char buf[8];
  // Going through the 16-bit unsigned type keeps a negative entry at four digits: -4 becomes
  // "FFFC", not "FFFFFFFC".
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<std::uint16_t>(v)));
  return buf;
}

}  // namespace

void BuildNameTable(NameTable& table) {
  table[0] = NameRow{};
  for (int r = 1; r <= kNameRowCount; ++r) {
    const NameEntry& e = kNames[r - 1];
    table[static_cast<std::size_t>(r)] = NameRow{CodeText(e), e.name};
  }
}

std::string LookupKeyName(const NameTable& table, std::string_view s) {
  std::string_view t = s.substr(0, 2);
  // A byte takes two digits and two blanks, so the byte after E0 starts at offset 4. The size test
  // comes first because substr throws when its start lies past the end; "E0" alone gives an empty
  // key and so the unknown name.
  if (t == "E0") t = s.size() > 4 ? s.substr(4, 2) : std::string_view{};
  std::string key(t);
  // ByteText writes small codes with one digit, while the table has two: "5" must become "05" to
  // find <F1>.
  if (key.size() == 1) key.insert(key.begin(), '0');
  if (key.size() != 2) return kUnknownName;
  for (int r = 1; r <= kNameRowCount; ++r) {
    const NameRow& row = table[static_cast<std::size_t>(r)];
    // An extended row's text begins with E0, so its make code is not compared here. "E0  14" is
    // cut to "14" and finds the plain <Ctrl> row.
    if (row.code.compare(0, 2, key) == 0) return row.name;
  }
  return kUnknownName;
}

// Removes breaks in passes until none is found, since releasing a held key leaves a nested break.
// For 12 1C F0 1C F0 12 the first pass drops F0 1C and keeps 12 1C F0 12; the second drops F0 12
// and keeps 12 1C, named <Shift> and A. A pass that finds a break shortens the list, so the loop
// ends.
std::vector<std::string> StrokeNames(const NameTable& table, const std::int16_t* codes, int count) {
  std::vector<std::int16_t> list(codes, codes + std::max(count, 0));
  for (bool found = true; found;) {
    found = false;
    std::vector<std::int16_t> kept;
    for (std::size_t j = 0; j < list.size();) {
      kept.push_back(list[j]);
      if (j + 1 < list.size() && list[j + 1] == 0xF0) {
        found = true;
        // Steps over the code, its F0 and the byte after it. With an unfinished break this goes
        // past the end, which the loop condition allows for.
        j += 3;
      } else {
        j += 1;
      }
    }
    if (found) list = std::move(kept);
  }
  std::vector<std::string> names;
  for (std::int16_t code : list) names.push_back(LookupKeyName(table, ByteText(code)));
  return names;
}

void BuildKeyNames(const NameTable& table, KeyMap& keyMap) {
  for (int k = 1; k <= 84; ++k) {
    KeySlot& slot = keyMap[static_cast<std::size_t>(k)];
    // A count read from a file may be anything; a key holds at most 64 codes (the entries
    // after them are not the key's, nor in its file).
    const int n = std::clamp<int>(slot.codes[0], 0, 64);
    const std::vector<std::string> names = StrokeNames(table, slot.codes.data() + 1, n);
    const int strokes = std::min<int>(static_cast<int>(names.size()), kMaxStrokeNames);
    // Entry 0 holds the count as text with a leading blank, so names start at entry 1. Entries
    // past the count are not written and keep what they held.
    slot.names[0] = " " + std::to_string(strokes);
    for (int i = 1; i <= strokes; ++i) {
      slot.names[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(i - 1)];
    }
  }
}

}  // namespace tq780::layout
