// The simulated keyboard's fault rules: any text is either refused with a reason or gives
// rules that the keyboard can run with.
#include "device/sim_keyboard.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::sim;
  std::string error;
  const auto faults = ParseFaults(std::string(tq780::fuzz::AsText(data, size)), &error);
  if (!faults) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  SimKeyboard keyboard(NewKeyboardMemory(), "", *faults);
  for (std::uint8_t b : {0xF1, 0x01, 0x02, 0x00, 0xF4, 0xFF, 0xEE}) keyboard.Receive(b);
  return 0;
}
