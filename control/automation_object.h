// The objects behind the C interface: one C++ class per kind of object, all reached
// through the same table of functions, which hands each call to the object's own
// operation. Operations a kind does not offer answer TQX_E_NOTIMPL.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "control/automation.h"

namespace tq780::control {

class Object {
 public:
  Object() : handle_{{&kVtbl}, this} {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  tqx_object* abi() { return &handle_.abi; }
  static Object* From(tqx_object* o) { return reinterpret_cast<Handle*>(o)->owner; }

  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;
  virtual tqx_result QueryInterface(const tqx_guid& iid, tqx_object** out) = 0;

  virtual tqx_result CreateInstance(tqx_object*, const tqx_guid*, tqx_object**) { return No(); }
  virtual tqx_result LockServer(std::int32_t) { return No(); }
  virtual tqx_result GetIDsOfNames(const char*, std::int32_t*) { return No(); }
  virtual tqx_result Invoke(std::int32_t, std::uint16_t, const tqx_variant*, std::uint32_t,
                            tqx_variant*, std::uint32_t*) {
    return No();
  }
  virtual tqx_result FindConnectionPoint(const tqx_guid*, tqx_object**) { return No(); }
  virtual tqx_result Advise(const tqx_event_sink*, std::uint32_t*) { return No(); }
  virtual tqx_result Unadvise(std::uint32_t) { return No(); }
  virtual tqx_result InitNew() { return No(); }
  virtual tqx_result Save(std::uint8_t*, std::uint32_t, std::uint32_t*, std::int32_t) {
    return No();
  }
  virtual tqx_result Load(const std::uint8_t*, std::uint32_t) { return No(); }
  virtual tqx_result IsDirty() { return No(); }
  virtual tqx_result GetExtent(std::int32_t*, std::int32_t*) { return No(); }
  virtual tqx_result SetExtent(std::int32_t, std::int32_t) { return No(); }
  virtual tqx_result GetMiscStatus(std::uint32_t*) { return No(); }
  virtual tqx_result GetControlFlags(std::uint32_t*) { return No(); }
  virtual tqx_result Draw(void*, const tqx_rect*) { return No(); }
  virtual tqx_result DrawImage(std::uint32_t*, std::int32_t, std::int32_t, std::int32_t) {
    return No();
  }
  virtual tqx_result GetPages(tqx_guid*, std::uint32_t, std::uint32_t*) { return No(); }
  virtual tqx_result DoVerb(std::int32_t, void*) { return No(); }

 protected:
  static tqx_result No() { return TQX_E_NOTIMPL; }
  // Hands out this object for `iid` when it is one of `offered`.
  tqx_result Answer(const tqx_guid& iid, std::initializer_list<const tqx_guid*> offered,
                    tqx_object** out);

 private:
  struct Handle {
    tqx_object abi;
    Object* owner;
  };
  static const tqx_object_vtbl kVtbl;
  Handle handle_;
};

bool SameGuid(const tqx_guid& a, const tqx_guid& b);

// New objects with one reference, for the class factories.
Object* NewControlObject();
Object* NewPropertyPageObject();
Object* NewClassFactory(const tqx_guid& clsid);  // null for a class not in this module

}  // namespace tq780::control
