// The control as an automation object: dispatch, its connection point for events,
// persistence, drawing, verbs and property pages, around one CTQ780XCtrl.
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "control/automation_dispatch.h"
#include "control/automation_module.h"
#include "control/automation_object.h"
#include "control/dialogs.h"
#include "control/qt_draw.h"
#include "control/tq780x_ctrl.h"

namespace tq780::control {
namespace {

// Three 32-bit fields: version at offset 0, width at 4 and height at 8. Save and Load must agree
// on this layout.
constexpr std::uint32_t kSavedSize = 12;

// Writes the lowest byte first whatever the machine's own byte order, so 0x01020304 is stored as
// 04 03 02 01 and saved data can move between machines.
void PutLE(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetLE(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

class ControlObject;

// The connection point of the event interface: a part of its control, sharing its count.
class EventPoint final : public Object {
 public:
  explicit EventPoint(ControlObject& control) : control_(control) {}
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  tqx_result QueryInterface(const tqx_guid& iid, tqx_object** out) override {
    return Answer(iid, {&TQX_IID_IUnknown, &TQX_IID_IConnectionPoint}, out);
  }
  tqx_result Advise(const tqx_event_sink* sink, std::uint32_t* cookie) override;
  tqx_result Unadvise(std::uint32_t cookie) override;

 private:
  // A plain reference is enough because the point is a member of this object, and each reference
  // to the point counts on the control.
  ControlObject& control_;
};

// Wraps one CTQ780XCtrl and turns interface calls into calls on it. Events travel the other way:
// the control calls FireEvent, which passes them to the attached sinks. The reference count
// decides the lifetime of the whole, connection point included.
class ControlObject final : public Object, public EventTarget {
 public:
  ControlObject() : point_(*this) {
    control_.SetEventTarget(this);
    // Paired with the call in the destructor, so the module's count covers this object for its
    // whole life.
    ModuleObjectCreated();
  }
  ~ControlObject() override { ModuleObjectDestroyed(); }

  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The new count is kept in a local because no member may be read once the object has deleted
    // itself.
    const std::uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  tqx_result QueryInterface(const tqx_guid& iid, tqx_object** out) override {
    return Answer(iid,
                  {&TQX_IID_IUnknown, &TQX_IID_IDispatch, &TQX_DIID__DTQ780X,
                   &TQX_IID_IConnectionPointContainer},
                  out);
  }

  tqx_result GetIDsOfNames(const char* name, std::int32_t* dispid) override {
    return MemberIdOfName(name, dispid);
  }
  tqx_result Invoke(std::int32_t dispid, std::uint16_t flags, const tqx_variant* args,
                    std::uint32_t count, tqx_variant* result, std::uint32_t* argErr) override {
    // A host may release its last reference from inside an event of this call.
    Hold hold(*this);
    return InvokeMember(control_, dispid, flags, args, count, result, argErr);
  }

  tqx_result FindConnectionPoint(const tqx_guid* iid, tqx_object** point) override {
    if (!iid || !point) return TQX_E_POINTER;
    *point = nullptr;
    if (!SameGuid(*iid, TQX_DIID__DTQ780XEvents)) return TQX_E_NOINTERFACE;
    // The host receives a counted reference. If it releases the control first and keeps the point,
    // both stay alive until the point is released too.
    point_.AddRef();
    *point = point_.abi();
    return TQX_S_OK;
  }

  tqx_result Attach(const tqx_event_sink& sink, std::uint32_t* cookie) {
    // Cookies are taken from a rising counter and not from the position in the list, so detaching
    // one sink leaves the others' cookies valid.
    const std::uint32_t c = nextCookie_++;
    sinks_.push_back({c, sink});
    *cookie = c;
    return TQX_S_OK;
  }
  tqx_result Detach(std::uint32_t cookie) {
    auto it = std::find_if(sinks_.begin(), sinks_.end(),
                           [&](const Sink& s) { return s.cookie == cookie; });
    // An unknown cookie, or one already detached, is an error and changes nothing.
    if (it == sinks_.end()) return TQX_E_INVALIDARG;
    sinks_.erase(it);
    return TQX_S_OK;
  }

  // Every attached sink, in the order attached; a sink detached by an earlier one during
  // this firing is not called.
  void FireEvent(int dispid, std::int16_t argument) override {
    // A sink may drop the host's last reference, and the loop still reads sinks_ afterwards.
    Hold hold(*this);
    const tqx_variant arg = tqx_i2(argument);
    // Sinks may attach or detach while being called, which would invalidate iterators into sinks_,
    // so the loop walks a copy of the cookies. With 1, 2 and 3 attached, if sink 1 detaches 2 and
    // attaches 4, this event reaches only 1 and 3.
    std::vector<std::uint32_t> cookies;
    for (const Sink& s : sinks_) cookies.push_back(s.cookie);
    for (std::uint32_t c : cookies) {
      auto it =
          std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == c; });
      if (it == sinks_.end()) continue;
      // Copied out because the sink may detach itself, which erases the entry while its function
      // is still running.
      const tqx_event_sink sink = it->sink;
      sink.invoke(sink.context, dispid, &arg, 1);
    }
  }

  // These two must be called in pairs. The reference taken here keeps the object alive through the
  // callback, and LeaveCallback may be the call that deletes it.
  void EnterCallback() override { AddRef(); }
  void LeaveCallback() override { Release(); }

  tqx_result InitNew() override { return TQX_S_OK; }
  tqx_result Save(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* size,
                  std::int32_t clearDirty) override {
    if (!size) return TQX_E_POINTER;
    *size = kSavedSize;
    // A null buffer is a size query. The size is already stored, so a caller whose buffer is too
    // small also learns that 12 bytes are needed.
    if (!buffer) return TQX_S_OK;
    if (capacity < kSavedSize) return TQX_E_NOT_SUFFICIENT_BUFFER;
    PropExchange px;
    control_.DoPropExchange(px);
    PutLE(buffer, px.version);
    PutLE(buffer + 4, static_cast<std::uint32_t>(px.extentCx));
    PutLE(buffer + 8, static_cast<std::uint32_t>(px.extentCy));
    // Reached only once the bytes are written, so a size query or a short buffer leaves the
    // control marked as modified.
    if (clearDirty) control_.SetModifiedFlag(false);
    return TQX_S_OK;
  }
  tqx_result Load(const std::uint8_t* data, std::uint32_t size) override {
    if (!data) return TQX_E_POINTER;
    // Longer data is accepted, and only the first 12 bytes are read.
    if (size < kSavedSize) return TQX_E_INVALIDARG;
    PropExchange px;
    px.loading = true;
    px.version = GetLE(data);
    px.extentCx = static_cast<std::int32_t>(GetLE(data + 4));
    px.extentCy = static_cast<std::int32_t>(GetLE(data + 8));
    control_.DoPropExchange(px);
    return TQX_S_OK;
  }
  tqx_result IsDirty() override { return control_.IsModified() ? TQX_S_OK : TQX_S_FALSE; }
  tqx_result GetExtent(std::int32_t* cx, std::int32_t* cy) override {
    if (!cx || !cy) return TQX_E_POINTER;
    *cx = control_.extentCx();
    *cy = control_.extentCy();
    return TQX_S_OK;
  }
  tqx_result SetExtent(std::int32_t cx, std::int32_t cy) override {
    // Zero is allowed; only negative sizes are refused, before the control is touched.
    if (cx < 0 || cy < 0) return TQX_E_INVALIDARG;
    control_.SetExtent(cx, cy);
    return TQX_S_OK;
  }

  tqx_result GetMiscStatus(std::uint32_t* status) override {
    if (!status) return TQX_E_POINTER;
    *status = CTQ780XCtrl::kMiscStatus;
    return TQX_S_OK;
  }
  tqx_result GetControlFlags(std::uint32_t* flags) override {
    if (!flags) return TQX_E_POINTER;
    *flags = control_.GetControlFlags();
    return TQX_S_OK;
  }
  tqx_result Draw(void* painter, const tqx_rect* bounds) override {
    if (!painter || !bounds) return TQX_E_POINTER;
    DrawOnPainter(control_, painter,
                  Rect{bounds->left, bounds->top, bounds->right, bounds->bottom});
    return TQX_S_OK;
  }
  tqx_result DrawImage(std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t stride) override {
    if (!pixels) return TQX_E_POINTER;
    return DrawOnPixels(control_, pixels, width, height, stride) ? TQX_S_OK : TQX_E_INVALIDARG;
  }
  tqx_result GetPages(tqx_guid* pages, std::uint32_t capacity, std::uint32_t* count) override {
    // The count is reported even with no array or no capacity, so a host can ask for it first and
    // then fetch the page.
    if (!count) return TQX_E_POINTER;
    *count = 1;
    if (pages && capacity >= 1) pages[0] = TQX_CLSID_TQ780XPropPage;
    return TQX_S_OK;
  }
  tqx_result DoVerb(std::int32_t verb, void* parent) override {
    if (verb != TQX_VERB_PROPERTIES) return TQX_E_NOTIMPL;
    // The reference is held until the page call returns, in case the host lets go of the control
    // meanwhile.
    Hold hold(*this);
    return ShowPropertyPage(parent) ? TQX_S_OK : TQX_E_UNEXPECTED;
  }

 private:
  struct Sink {
    std::uint32_t cookie;
    tqx_event_sink sink;
  };
  // One reference for the length of a scope.
  class Hold {
   public:
    explicit Hold(ControlObject& o) : o_(o) { o_.AddRef(); }
    ~Hold() { o_.Release(); }

   private:
    ControlObject& o_;
  };

  // Starts at 1: whoever creates the object owns that first reference and must release it.
  std::atomic<std::uint32_t> refs_{1};
  CTQ780XCtrl control_;
  EventPoint point_;
  std::vector<Sink> sinks_;
  // Starting at 1 means a cookie variable still at its initial 0 does not match the first sink.
  std::uint32_t nextCookie_ = 1;
};

// Defined down here because the bodies need the complete ControlObject type.
std::uint32_t EventPoint::AddRef() { return control_.AddRef(); }
std::uint32_t EventPoint::Release() { return control_.Release(); }

tqx_result EventPoint::Advise(const tqx_event_sink* sink, std::uint32_t* cookie) {
  // A sink without a function is refused here, which is why FireEvent can call invoke without
  // checking it.
  if (!sink || !cookie || !sink->invoke) return TQX_E_POINTER;
  return control_.Attach(*sink, cookie);
}

tqx_result EventPoint::Unadvise(std::uint32_t cookie) { return control_.Detach(cookie); }

}  // namespace

Object* NewControlObject() { return new ControlObject(); }

}  // namespace tq780::control
