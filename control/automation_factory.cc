// Class factories of the two classes, the property page object, and the module's
// DllGetClassObject and DllCanUnloadNow.
#include <atomic>

#include "control/automation_module.h"
#include "control/automation_object.h"
#include "control/dialogs.h"

namespace tq780::control {
namespace {

// Counted objects that need nothing but a reference count.
class Counted : public Object {
 public:
  // The count starts at 1 for whoever calls new, and that first reference has to be given back
  // with Release. The module's count covers the object's whole lifetime, so DllCanUnloadNow says
  // no while it exists.
  Counted() { ModuleObjectCreated(); }
  ~Counted() override { ModuleObjectDestroyed(); }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The new count is kept in a local because the member cannot be read after delete this. The
    // decrement is atomic, so a single caller sees zero and the object is deleted once.
    const std::uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  std::atomic<std::uint32_t> refs_{1};
};

class PropertyPageObject final : public Counted {
 public:
  tqx_result QueryInterface(const tqx_guid& iid, tqx_object** out) override {
    return Answer(iid, {&TQX_IID_IUnknown}, out);
  }
  tqx_result DoVerb(std::int32_t verb, void* parent) override {
    if (verb != TQX_VERB_PRIMARY && verb != TQX_VERB_PROPERTIES) return TQX_E_NOTIMPL;
    return ShowPropertyPage(parent) ? TQX_S_OK : TQX_E_UNEXPECTED;
  }
};

class ClassFactory final : public Counted {
 public:
  explicit ClassFactory(Object* (*make)()) : make_(make) {}
  tqx_result QueryInterface(const tqx_guid& iid, tqx_object** out) override {
    return Answer(iid, {&TQX_IID_IUnknown, &TQX_IID_IClassFactory}, out);
  }
  // An instance for every request.
  tqx_result CreateInstance(tqx_object* outer, const tqx_guid* iid, tqx_object** out) override {
    if (!iid || !out) return TQX_E_POINTER;
    *out = nullptr;
    // *out is already null here, so a refused request leaves no stale pointer.
    if (outer) return TQX_CLASS_E_NOAGGREGATION;
    Object* object = make_();
    // QueryInterface adds the caller's reference to the one from make_, and the Release below
    // drops the latter: 1, 2, 1 on success. For an interface the object does not offer, the count
    // goes 1, 0 and the object is destroyed.
    const tqx_result r = object->QueryInterface(*iid, out);
    object->Release();
    return r;
  }
  tqx_result LockServer(std::int32_t lock) override {
    ModuleLock(lock != 0);
    return TQX_S_OK;
  }

 private:
  Object* (*make_)();
};

}  // namespace

Object* NewPropertyPageObject() { return new PropertyPageObject(); }

Object* NewClassFactory(const tqx_guid& clsid) {
  if (SameGuid(clsid, TQX_CLSID_TQ780X)) return new ClassFactory(NewControlObject);
  if (SameGuid(clsid, TQX_CLSID_TQ780XPropPage)) return new ClassFactory(NewPropertyPageObject);
  return nullptr;
}

}  // namespace tq780::control

extern "C" {

tqx_result DllGetClassObject(const tqx_guid* clsid, const tqx_guid* iid, tqx_object** out) {
  if (!clsid || !iid || !out) return TQX_E_POINTER;
  *out = nullptr;
  // Creating the factory can throw, and no exception may reach a C caller. Whatever is thrown is
  // reported as lack of memory.
  try {
    tq780::control::Object* factory = tq780::control::NewClassFactory(*clsid);
    if (!factory) return TQX_CLASS_E_CLASSNOTAVAILABLE;
    const tqx_result r = factory->QueryInterface(*iid, out);
    factory->Release();
    return r;
  } catch (...) {
    return TQX_E_OUTOFMEMORY;
  }
}

tqx_result DllCanUnloadNow(void) {
  return tq780::control::ModuleCanUnload() ? TQX_S_OK : TQX_S_FALSE;
}

}  // extern "C"
