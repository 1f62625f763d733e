#include "control/scan_translation.h"

#include "keyboard/set1_codes.h"

namespace tq780 {

namespace {

// After the set-1 table: the keys of the larger keyboards, the extended codes with 0x100 set
// where the extended flag counts.
constexpr ScanTranslation kMoreKeys[] = {
    {0x5B, 0x1F}, {0x5C, 0x27},  {0x5D, 0x2F}, {0x70, 0x13}, {0x73, 0x51}, {0x79, 0x64},
    {0x7B, 0x67}, {0x7D, 0x6A},  {0x90, 0x14}, {0x9C, 0x5A}, {0x9D, 0x14}, {0xB5, 0x4A},
    {0xB8, 0x11}, {0xC0, 0x74},  {0xC5, 0x77}, {0xC7, 0x6C}, {0xC8, 0x75}, {0xC9, 0x7D},
    {0xCB, 0x6B}, {0xCD, 0x74},  {0xCF, 0x69}, {0xD0, 0x72}, {0xD1, 0x7A}, {0xD2, 0x70},
    {0xD3, 0x71}, {0x145, 0x77},
};
// SysRq (54) stands where the 84-key keyboard has none, between keypad . (53) and F11 (57).
constexpr ScanTranslation kSysRq = {0x54, 0x7C};

constexpr std::array<ScanTranslation, kScanTranslationCount> BuildTable() {
  std::array<ScanTranslation, kScanTranslationCount> table{};
  std::size_t n = 0;
  for (const keyboard::Set1Code& c : keyboard::kSet1Codes) {
    if (c.set1 == 0x57) table[n++] = kSysRq;
    table[n++] = {c.set1, c.set2};
  }
  for (const ScanTranslation& t : kMoreKeys) table[n++] = t;
  return table;
}

}  // namespace

// Searched from the first entry: the order is part of the table, keep it.
const std::array<ScanTranslation, kScanTranslationCount> kScanTranslationTable = BuildTable();

static_assert(std::size(keyboard::kSet1Codes) + 1 + std::size(kMoreKeys) == kScanTranslationCount);

uint32_t LookUpScanCode(uint32_t scan_key) {
  for (const ScanTranslation& entry : kScanTranslationTable) {
    if (entry.scan_key == scan_key) return entry.set2_code;
  }
  return 0;
}

}  // namespace tq780
