/* Creating the control the way a host does: by class identifier through the registry of
 * classes that DllRegisterServer writes. Part of the static library tq780x_host, which a
 * host links; it loads the control's library by the path the registry names and never
 * links against it.
 */
#ifndef TQ780_CONTROL_HOST_H_
#define TQ780_CONTROL_HOST_H_

#include <stddef.h>

#include "control/automation.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Looks `clsid` up in the registry file (same path rule as TQX_RegistryPath), loads the
 * library it names (once; it stays loaded until TQX_CoFreeUnusedLibraries finds it idle),
 * gets the class factory from its DllGetClassObject and creates one object.
 * TQX_REGDB_E_CLASSNOTREG when the class is not registered, the registry cannot be read, or
 * the library it names no longer exists (a stale entry, left when the library was removed);
 * TQX_E_ACCESSDENIED when the path is not absolute, or the registry file or the library
 * could be changed by someone else than root and this user (the file, or a folder on its
 * way, writable by others); TQX_E_FAIL when the library cannot be loaded or lacks
 * DllGetClassObject; otherwise what the factory answers. TQX_LastHostProblem says why. */
tqx_result TQX_CoCreateInstance(const tqx_guid* clsid, const tqx_guid* iid, tqx_object** out);

/* The library registered for `clsid` (its InprocServer32), as a NUL-terminated string in
 * `path` of `size` bytes. TQX_REGDB_E_CLASSNOTREG when the class is not registered or the
 * registry cannot be read; TQX_E_NOT_SUFFICIENT_BUFFER when the path does not fit. */
tqx_result TQX_GetInprocServer(const tqx_guid* clsid, char* path, size_t size);

/* The class identifier registered for a ProgID; TQX_REGDB_E_CLASSNOTREG when none. */
tqx_result TQX_CLSIDFromProgID(const char* progId, tqx_guid* clsid);

/* Why the last TQX_CoCreateInstance on this thread failed before its factory was called, for
 * the operator ("" after one that reached the factory): names the registry, the class and
 * the library. */
const char* TQX_LastHostProblem(void);

/* Unloads every library loaded above whose DllCanUnloadNow answers TQX_S_OK. */
void TQX_CoFreeUnusedLibraries(void);

#ifdef __cplusplus
}
#endif

#endif /* TQ780_CONTROL_HOST_H_ */
