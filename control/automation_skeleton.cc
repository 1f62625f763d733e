// Entry points not built yet: they answer "not implemented" so hosts can link now.
#include "control/automation.h"

extern "C" {

tqx_result DllRegisterServer(void) { return TQX_E_NOTIMPL; }
tqx_result DllUnregisterServer(void) { return TQX_E_NOTIMPL; }
tqx_result DllGetClassObject(const tqx_guid*, const tqx_guid*, tqx_object** out) {
  if (out) *out = nullptr;
  return TQX_CLASS_E_CLASSNOTAVAILABLE;
}
tqx_result DllCanUnloadNow(void) { return TQX_S_OK; }
uint32_t TQX_RegistryPath(char* buffer, uint32_t capacity) {
  if (buffer && capacity) buffer[0] = 0;
  return 0;
}
const char* TQX_LoadString(uint32_t) { return nullptr; }
const tqx_typelib* TQX_GetTypeLib(void) { return nullptr; }

}  // extern "C"
