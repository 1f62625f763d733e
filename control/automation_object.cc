/*
 * Carries calls from a C host to the C++ object behind its tqx_object. The handle's table is
 * kVtbl, shared by all kinds of object; an entry finds the owning Object with From and calls the
 * virtual operation of the same name. Entries that return a result code run inside Guard, which
 * turns a null object or an exception into such a code. Derived classes build their QueryInterface
 * on Answer, which looks the identifier up with SameGuid and adds the reference the caller will
 * own.
 */
#include "control/automation_object.h"

#include <cstring>
#include <new>
#include <utility>

namespace tq780::control {
namespace {

// No exception may cross the C interface.
template <typename F>
tqx_result Guard(tqx_object* self, F&& f) {
  // Tested before From, which would read the owner through the pointer.
  if (!self) return TQX_E_POINTER;
  try {
    return f(Object::From(self));
  } catch (const std::bad_alloc&) {
    return TQX_E_OUTOFMEMORY;
  } catch (...) {
    return TQX_E_FAIL;
  }
}

}  // namespace

bool SameGuid(const tqx_guid& a, const tqx_guid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

// Every match hands out the same pointer, whichever interface was asked for, together with one
// reference for the caller to release. Without a match *out is cleared and the count stays as it
// was. `out` itself must not be null.
tqx_result Object::Answer(const tqx_guid& iid, std::initializer_list<const tqx_guid*> offered,
                          tqx_object** out) {
  for (const tqx_guid* g : offered) {
    if (SameGuid(iid, *g)) {
      AddRef();
      *out = abi();
      return TQX_S_OK;
    }
  }
  *out = nullptr;
  return TQX_E_NOINTERFACE;
}

// Entries are matched to tqx_object_vtbl by position, so their order must follow that struct.
// AddRef and Release stay outside Guard because they return a count, not a result code; for a null
// object they answer 0.
const tqx_object_vtbl Object::kVtbl = {
    [](tqx_object* s, const tqx_guid* iid, tqx_object** out) {
      return Guard(s, [&](Object* o) {
        // The C++ operation takes iid by reference, so null has to be caught before the
        // dereference. The other entries pass their pointers on as they come.
        if (!iid || !out) return TQX_E_POINTER;
        return o->QueryInterface(*iid, out);
      });
    },
    [](tqx_object* s) -> uint32_t { return s ? From(s)->AddRef() : 0; },
    [](tqx_object* s) -> uint32_t { return s ? From(s)->Release() : 0; },
    [](tqx_object* s, tqx_object* outer, const tqx_guid* iid, tqx_object** out) {
      return Guard(s, [&](Object* o) { return o->CreateInstance(outer, iid, out); });
    },
    [](tqx_object* s, int32_t lock) {
      return Guard(s, [&](Object* o) { return o->LockServer(lock); });
    },
    [](tqx_object* s, const char* name, int32_t* dispid) {
      return Guard(s, [&](Object* o) { return o->GetIDsOfNames(name, dispid); });
    },
    [](tqx_object* s, int32_t dispid, uint16_t flags, const tqx_variant* args, uint32_t count,
       tqx_variant* result, uint32_t* argErr) {
      return Guard(
          s, [&](Object* o) { return o->Invoke(dispid, flags, args, count, result, argErr); });
    },
    [](tqx_object* s, const tqx_guid* iid, tqx_object** point) {
      return Guard(s, [&](Object* o) { return o->FindConnectionPoint(iid, point); });
    },
    [](tqx_object* s, const tqx_event_sink* sink, uint32_t* cookie) {
      return Guard(s, [&](Object* o) { return o->Advise(sink, cookie); });
    },
    [](tqx_object* s, uint32_t cookie) {
      return Guard(s, [&](Object* o) { return o->Unadvise(cookie); });
    },
    [](tqx_object* s) { return Guard(s, [&](Object* o) { return o->InitNew(); }); },
    [](tqx_object* s, uint8_t* buffer, uint32_t capacity, uint32_t* size, int32_t clearDirty) {
      return Guard(s, [&](Object* o) { return o->Save(buffer, capacity, size, clearDirty); });
    },
    [](tqx_object* s, const uint8_t* data, uint32_t size) {
      return Guard(s, [&](Object* o) { return o->Load(data, size); });
    },
    [](tqx_object* s) { return Guard(s, [&](Object* o) { return o->IsDirty(); }); },
    [](tqx_object* s, int32_t* cx, int32_t* cy) {
      return Guard(s, [&](Object* o) { return o->GetExtent(cx, cy); });
    },
    [](tqx_object* s, int32_t cx, int32_t cy) {
      return Guard(s, [&](Object* o) { return o->SetExtent(cx, cy); });
    },
    [](tqx_object* s, uint32_t* status) {
      return Guard(s, [&](Object* o) { return o->GetMiscStatus(status); });
    },
    [](tqx_object* s, uint32_t* flags) {
      return Guard(s, [&](Object* o) { return o->GetControlFlags(flags); });
    },
    [](tqx_object* s, void* painter, const tqx_rect* bounds) {
      return Guard(s, [&](Object* o) { return o->Draw(painter, bounds); });
    },
    [](tqx_object* s, uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
      return Guard(s, [&](Object* o) { return o->DrawImage(pixels, width, height, stride); });
    },
    [](tqx_object* s, tqx_guid* pages, uint32_t capacity, uint32_t* count) {
      return Guard(s, [&](Object* o) { return o->GetPages(pages, capacity, count); });
    },
    [](tqx_object* s, int32_t verb, void* parent) {
      return Guard(s, [&](Object* o) { return o->DoVerb(verb, parent); });
    },
};

}  // namespace tq780::control
