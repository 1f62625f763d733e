// What a control gets from its framework: events to the host, the modified flag, the
// extent, persistence of the framework's own state, and the hooks a control overrides.
// The automation layer connects these to the host.
#pragma once

#include <cstdint>

#include "control/draw_context.h"

namespace tq780::control {

// Both directions of persistence: saving fills the fields, loading reads them.
struct PropExchange {
  bool loading = false;
  std::uint32_t version = 0;
  std::int32_t extentCx = 0;  // 0.01 mm
  std::int32_t extentCy = 0;
};

class EventTarget {
 public:
  virtual ~EventTarget() = default;
  virtual void FireEvent(int dispid, std::int16_t argument) = 0;
  // Around a call that reaches the control from elsewhere than its host (a keystroke from the
  // keyboard hook): the host may release the control from an event fired inside it, so the
  // object that carries the control must stay until the call is over. Leaving may destroy it.
  virtual void EnterCallback() {}
  virtual void LeaveCallback() {}
};

class ControlBase {
 public:
  // Control flags of the framework.
  static constexpr std::uint32_t kClipPaintDC = 0x2;
  static constexpr std::uint32_t kWindowlessActivate = 0x10;

  virtual ~ControlBase() = default;

  void SetEventTarget(EventTarget* target) { events_ = target; }
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  std::int32_t extentCx() const { return extentCx_; }
  std::int32_t extentCy() const { return extentCy_; }
  void SetExtent(std::int32_t cx, std::int32_t cy);

  virtual void OnDraw(DrawContext& dc, const Rect& bounds) = 0;
  // The base exchanges the extent.
  virtual void DoPropExchange(PropExchange& px);
  virtual std::uint32_t GetControlFlags() const { return kClipPaintDC; }

 protected:
  void FireEvent(int dispid, std::int16_t argument);

  // Keeps the control alive for the length of a scope its host did not call; the control may
  // be gone once the scope has ended.
  class CallbackScope {
   public:
    explicit CallbackScope(ControlBase& control) : target_(control.events_) {
      if (target_) target_->EnterCallback();
    }
    ~CallbackScope() {
      if (target_) target_->LeaveCallback();
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

   private:
    EventTarget* target_;
  };
  // Saves `version`, or leaves the loaded one in px.
  static void ExchangeVersion(PropExchange& px, std::uint32_t version);

 private:
  EventTarget* events_ = nullptr;
  bool modified_ = false;
  // 100 x 50 pixels at 96 dots per inch.
  std::int32_t extentCx_ = 2646;
  std::int32_t extentCy_ = 1323;
};

}  // namespace tq780::control
