// The `text` and `codes` of a key in a layout file: what compiles fits a key, and the codes
// written in hexadecimal read back the same.
#include "fuzz/fuzz_support.h"
#include "layout/text_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::layout;
  const std::string_view text = tq780::fuzz::AsText(data, size);
  for (const CompiledText& compiled : {CompileText(text), ParseCodes(text)}) {
    if (!compiled.ok()) {
      FUZZ_CHECK(compiled.column >= 1);
      continue;
    }
    FUZZ_CHECK(compiled.codes.size() <= 64);
    const CompiledText back = ParseCodes(CodesToHex(compiled.codes));
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back.codes == compiled.codes);
  }
  return 0;
}
