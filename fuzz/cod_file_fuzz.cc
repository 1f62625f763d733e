// COD files: a refused file leaves the table as it was; an accepted one reads the same twice.
#include "console/cod_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::console;
  const std::string_view text = tq780::fuzz::AsText(data, size);
  CodTable table;
  table.fill(0x5A5A);
  const CodTable before = table;
  std::string problem;
  const CodError error = ParseCod(text, &table, &problem);
  if (error != CodError::kNone) {
    FUZZ_CHECK(table == before);
    FUZZ_CHECK(!problem.empty());
    return 0;
  }
  CodTable again;
  FUZZ_CHECK(ParseCod(text, &again, &problem) == CodError::kNone);
  FUZZ_CHECK(again == table);
  return 0;
}
