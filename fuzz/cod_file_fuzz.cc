// COD files: a refused file leaves the table as it was; an accepted one reads the same twice.
#include "fuzz/fuzz_support.h"
#include "keyboard/cod_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780;
  const std::string_view text = tq780::fuzz::AsText(data, size);
  keyboard::CodTable table;
  table.fill(0x5A5A);
  const keyboard::CodTable before = table;
  std::string problem;
  const keyboard::CodError error = keyboard::ParseCod(text, &table, &problem);
  if (error != keyboard::CodError::kNone) {
    FUZZ_CHECK(table == before);
    FUZZ_CHECK(!problem.empty());
    return 0;
  }
  keyboard::CodTable again;
  FUZZ_CHECK(keyboard::ParseCod(text, &again, &problem) == keyboard::CodError::kNone);
  FUZZ_CHECK(again == table);
  return 0;
}
