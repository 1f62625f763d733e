// The position-code text: a refused file leaves the codes as they were; accepted codes
// written back read back the same.
#include "console/position_code_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::console;
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  fz::WriteFile("codes.txt", fz::AsText(data, size));
  PositionCodes codes;
  codes.fill(-7);
  const PositionCodes before = codes;
  const PositionFileRead read = ReadPositionCodeFile("codes.txt", &codes);
  if (read.error != PositionFileError::kNone) {
    FUZZ_CHECK(codes == before);
    FUZZ_CHECK(!DescribePositionFileError("codes.txt", read).empty());
    return 0;
  }
  for (int p = 0; p < kPositionCount; ++p) FUZZ_CHECK(codes[p] >= 0 && codes[p] <= 255);
  FUZZ_CHECK(WritePositionCodeFile("again.txt", codes, kPositionCount));
  PositionCodes again;
  again.fill(-7);
  FUZZ_CHECK(ReadPositionCodeFile("again.txt", &again).error == PositionFileError::kNone);
  for (int p = 0; p < kPositionCount; ++p) FUZZ_CHECK(again[p] == codes[p]);
  return 0;
}
