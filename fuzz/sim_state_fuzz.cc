// The simulated keyboard's state file: a refused file is left as it was, and an accepted one
// saved and read again gives the same memory.
#include "device/sim_keyboard.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::sim;
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  const std::string_view bytes = fz::AsText(data, size);
  fz::WriteFile("state.json", bytes);
  std::string error;
  const auto memory = LoadMemory("state.json", &error);
  if (!memory) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(fz::ReadFile("state.json") == bytes);
    return 0;
  }
  FUZZ_CHECK(SaveMemory(*memory, "saved.json", &error));
  const auto again = LoadMemory("saved.json", &error);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *memory);
  DescribeMemory(*again);
  return 0;
}
