// A host's view of the control in tests: create it through the class factory and call it
// by DISPID, only through the C interface.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "control/automation.h"

namespace tq780::control::testing {

// Returns a control carrying one reference that the caller must release, or null after a failed
// expectation when there is no factory.
inline tqx_object* CreateControl() {
  tqx_object* factory = nullptr;
  EXPECT_EQ(DllGetClassObject(&TQX_CLSID_TQ780X, &TQX_IID_IClassFactory, &factory), TQX_S_OK);
  if (!factory) return nullptr;
  tqx_object* control = nullptr;
  EXPECT_EQ(factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IDispatch, &control),
            TQX_S_OK);
  // The control has its own reference, so the factory can go at once.
  factory->vtbl->Release(factory);
  return control;
}

// Owns one reference and drops it at the end. Copying is barred because two owners would release
// the same reference twice.
class HostedControl {
 public:
  HostedControl() : o_(CreateControl()) {}
  // Takes over the caller's reference without adding one.
  explicit HostedControl(tqx_object* o) : o_(o) {}
  ~HostedControl() {
    if (o_) o_->vtbl->Release(o_);
  }
  HostedControl(const HostedControl&) = delete;
  HostedControl& operator=(const HostedControl&) = delete;

  tqx_object* get() const { return o_; }
  const tqx_object_vtbl& v() const { return *o_->vtbl; }

  tqx_result Put(int dispid, tqx_variant value) {
    return o_->vtbl->Invoke(o_, dispid, TQX_DISPATCH_PROPERTYPUT, &value, 1, nullptr, nullptr);
  }
  tqx_variant Get(int dispid, tqx_result* r = nullptr) {
    // Starts as VT_EMPTY with value 0, which is what the caller sees if a failing call writes no
    // result.
    tqx_variant out{};
    const tqx_result res =
        o_->vtbl->Invoke(o_, dispid, TQX_DISPATCH_PROPERTYGET, nullptr, 0, &out, nullptr);
    if (r) *r = res;
    return out;
  }
  tqx_variant Call(int dispid, std::initializer_list<tqx_variant> args = {},
                   tqx_result* r = nullptr) {
    std::vector<tqx_variant> a(args);
    tqx_variant out{};
    const tqx_result res = o_->vtbl->Invoke(o_, dispid, TQX_DISPATCH_METHOD, a.data(),
                                            static_cast<uint32_t>(a.size()), &out, nullptr);
    if (r) *r = res;
    return out;
  }
  // Methods with Integer arguments.
  int CallI(int dispid, std::initializer_list<int> args = {}) {
    std::vector<tqx_variant> a;
    // The cast wraps before the control sees the value: 40000 arrives as -25536, so overflow has
    // to be tested through Call with an I4.
    for (int v : args) a.push_back(tqx_i2(static_cast<int16_t>(v)));
    tqx_variant out{};
    EXPECT_EQ(o_->vtbl->Invoke(o_, dispid, TQX_DISPATCH_METHOD, a.data(),
                               static_cast<uint32_t>(a.size()), &out, nullptr),
              TQX_S_OK)
        << "DISPID " << dispid;
    return out.value;
  }
  void SetKey(int key) {
    EXPECT_EQ(Put(TQX_DISPID_KEY, tqx_i2(static_cast<int16_t>(key))), TQX_S_OK);
  }
  // Key `key` holds exactly `codes`.
  void Fill(int key, std::initializer_list<int> codes) {
    // AddKeyCode takes no key number and works on the current Key, so the key is selected before
    // its codes are added.
    SetKey(key);
    CallI(TQX_DISPID_RESETKEY, {key});
    for (int c : codes) CallI(TQX_DISPID_ADDKEYCODE, {c});
  }
  std::vector<int> Codes(int key) {
    // The Key property stays at this key afterwards.
    SetKey(key);
    std::vector<int> out;
    const int n = CallI(TQX_DISPID_GETKEYCODELEN);
    for (int i = 0; i < n; ++i) out.push_back(CallI(TQX_DISPID_GETKEYCODE, {i}));
    return out;
  }

 private:
  tqx_object* o_;
};

// Records every event a control fires.
struct EventLog {
  struct Event {
    int dispid;
    int value;
  };
  std::vector<Event> events;
  static void Invoke(void* context, int32_t dispid, const tqx_variant* args, uint32_t count) {
    auto* log = static_cast<EventLog*>(context);
    // -99999 lies outside the 16-bit range, so it marks an event without exactly one Integer
    // argument. The count is tested first, so args is not read when it is empty.
    log->events.push_back({dispid, count == 1 && args[0].vt == TQX_VT_I2 ? args[0].value : -99999});
  }
  // The sink holds this log's address, so the log must stay in place until it is detached.
  tqx_event_sink sink() { return tqx_event_sink{&EventLog::Invoke, this}; }
};

// Attaches `log` to the control's event point; returns the cookie.
inline uint32_t Attach(tqx_object* control, EventLog& log, tqx_object** point) {
  EXPECT_EQ(control->vtbl->FindConnectionPoint(control, &TQX_DIID__DTQ780XEvents, point), TQX_S_OK);
  uint32_t cookie = 0;
  // A local sink is enough because Advise copies it. The point handed back carries a reference for
  // the caller to release, and until then it keeps the control alive.
  const tqx_event_sink sink = log.sink();
  EXPECT_EQ((*point)->vtbl->Advise(*point, &sink, &cookie), TQX_S_OK);
  return cookie;
}

}  // namespace tq780::control::testing
