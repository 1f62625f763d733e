// The position-code text: a refused file leaves the codes as they were; accepted codes
// written back read back the same.
#include "fuzz/fuzz_support.h"
#include "keyboard/position_code_file.h"

// Puts the input on disk as a codes file and reads it over marked codes: a refusal must leave the
// marks and yield a description, an acceptance goes on through a second file and a fresh read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780;
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  fz::WriteFile("codes.txt", fz::AsText(data, size));
  keyboard::PositionCodes codes;
  // -7 is outside 0 to 255, so a position that an accepted file left unset fails the range check
  // below.
  codes.fill(-7);
  const keyboard::PositionCodes before = codes;
  const keyboard::PositionFileRead read = keyboard::ReadPositionCodeFile("codes.txt", &codes);
  if (read.error != keyboard::PositionFileError::kNone) {
    FUZZ_CHECK(codes == before);
    FUZZ_CHECK(!keyboard::DescribePositionFileError("codes.txt", read).empty());
    return 0;
  }
  for (int p = 0; p < keyboard::kPositionCount; ++p) FUZZ_CHECK(codes[p] >= 0 && codes[p] <= 255);
  FUZZ_CHECK(keyboard::WritePositionCodeFile("again.txt", codes, keyboard::kPositionCount));
  keyboard::PositionCodes again;
  // Marked again, so a position the second read skips cannot equal a code in range.
  again.fill(-7);
  FUZZ_CHECK(keyboard::ReadPositionCodeFile("again.txt", &again).error ==
             keyboard::PositionFileError::kNone);
  for (int p = 0; p < keyboard::kPositionCount; ++p) FUZZ_CHECK(again[p] == codes[p]);
  return 0;
}
