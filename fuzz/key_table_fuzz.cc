// The tool's key table file, read without a window in each of the three code pages: a table
// that is taken saves and reads back as the same layout, and one the tool saved (a label,
// a NUL, blanks) saves back to the very bytes it was read from.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "layout/files.h"

namespace {

// A record as the tool writes it: the buzzer as FF FF or 00 00; each label, a NUL when
// there is room, blanks; code slots past the count 0.
bool AsSaved(const std::vector<std::uint8_t>& bytes) {
  if (bytes[0] != bytes[1] || (bytes[0] != 0 && bytes[0] != 0xFF)) return false;
  for (int k = 0; k < tq780::layout::kKeyCount; ++k) {
    const std::size_t at = 4 + static_cast<std::size_t>(k) * 157;
    const std::size_t count = bytes[at + 27] | (bytes[at + 28] << 8);  // 0..64, checked
    for (std::size_t i = at + 29 + 2 * count; i < at + 157; ++i) {
      if (bytes[i] != 0) return false;
    }
    bool after_nul = false;
    for (std::size_t i = at; i < at + tq780::layout::kLabelBytes; ++i) {
      if (after_nul && bytes[i] != ' ') return false;
      if (bytes[i] == 0) {
        if (after_nul) return false;
        after_nul = true;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::layout;
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (const char* name : {"cp1252", "cp950", "cp936"}) {
    const CodePage page = *LayoutCodePage(name);
    const ReadResult read = ReadKeyTable(bytes, "fuzz.bin", page);
    if (!read.ok()) continue;
    std::vector<std::uint8_t> saved;
    const WriteResult written = WriteKeyTable(read.layout, "fuzz.bin", page, &saved);
    FUZZ_CHECK(written.ok());
    FUZZ_CHECK(saved.size() == 13192);
    const ReadResult again = ReadKeyTable(saved, "fuzz.bin", page);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.layout == read.layout);
    if (AsSaved(bytes)) FUZZ_CHECK(std::equal(saved.begin(), saved.end(), bytes.begin()));
  }
  return 0;
}
