#pragma once

#include <array>
#include <cstdint>

namespace tq780 {

// One entry of the table that turns the set-1 scan code of a keystroke into the set-2 make code
// a keyboard sends for it. The scan key carries 0x100 where the entry needs the extended flag.
struct ScanTranslation {
  uint32_t scan_key;
  uint32_t set2_code;
};

inline constexpr int kScanTranslationCount = 112;

extern const std::array<ScanTranslation, kScanTranslationCount> kScanTranslationTable;

// The set-2 code of the first entry whose scan key equals `scan_key`, or 0 when none does.
uint32_t LookUpScanCode(uint32_t scan_key);

}  // namespace tq780
