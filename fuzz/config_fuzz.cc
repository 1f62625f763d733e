// The configuration file: any bytes are either refused with a reason that names the file, or
// give a link that the link table then opens or refuses with a reason, never both unsaid.
#include <stdlib.h>

#include "device/link_config.h"
#include "device/link_select.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The simulated keyboard in memory only, with no trace.
  setenv("TQ780_SIM_STATE", "", 1);
  unsetenv("TQ780_TRACE");
  unsetenv("TQ780_SIM_TRACE");
  unsetenv("TQ780_SIM_FAULTS");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fz = tq780::fuzz;
  fz::ScratchDir();
  fz::WriteFile("tq780.toml", fz::AsText(data, size));
  std::string error;
  const auto link = tq780::ReadLinkFromFile("tq780.toml", &error);
  if (!error.empty()) {
    FUZZ_CHECK(!link);
    FUZZ_CHECK(error.find("tq780.toml") != std::string::npos);
    return 0;
  }
  if (!link) return 0;
  // Only the simulated keyboard is opened here; a real port is never touched by a fuzzer.
  if (link->rfind("serio:", 0) == 0) return 0;
  const tq780::LinkChoice choice = tq780::OpenLink(*link, "tq780.toml");
  FUZZ_CHECK(choice.link != nullptr || !choice.error.empty());
  return 0;
}
