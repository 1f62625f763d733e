// The text layout file: a file that is taken, written out and read again, is the same layout,
// and what is written is itself a file that reads without an error.
#include "fuzz/fuzz_support.h"
#include "layout/layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::layout;
  const std::string_view text = tq780::fuzz::AsText(data, size);
  Layout layout;
  if (!ReadLayoutText(text, "fuzz.toml", &layout).empty()) return 0;
  FUZZ_CHECK(!CheckBlocks(layout));
  for (const Key& key : layout.keys) FUZZ_CHECK(key.codes.size() <= kMaxCodes);
  const std::string written = WriteLayoutText(layout);
  Layout again;
  const std::string error = ReadLayoutText(written, "written.toml", &again);
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(again == layout);
  return 0;
}
