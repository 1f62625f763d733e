// The control's registry file: read, then registration and unregistration on it. A file the
// reader refuses is never written over; one it takes stays readable through both steps.
#include <stdlib.h>

#include "control/automation.h"
#include "control/registry_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tq780::fuzz::ScratchDir();
  setenv("TQ780_REGISTRY", (tq780::fuzz::ScratchDir() + "/registry.json").c_str(), 1);
  setenv("TQ780_SIM_STATE", "", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fz = tq780::fuzz;
  const std::string path = tq780::control::RegistryPath();
  const std::string_view bytes = fz::AsText(data, size);
  fz::WriteFile(path, bytes);
  std::string error;
  const bool readable = tq780::control::ReadRegistry(path, &error).has_value();
  const tqx_result reg = DllRegisterServer();
  if (!readable) {
    FUZZ_CHECK(TQX_FAILED(reg));
    FUZZ_CHECK(fz::ReadFile(path) == bytes);
  }
  const tqx_result unreg = DllUnregisterServer();
  if (!readable) {
    FUZZ_CHECK(TQX_FAILED(unreg));
    FUZZ_CHECK(fz::ReadFile(path) == bytes);
  } else {
    FUZZ_CHECK(tq780::control::ReadRegistry(path, &error).has_value());
  }
  return 0;
}
