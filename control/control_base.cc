#include "control/control_base.h"

namespace tq780::control {

void ControlBase::SetExtent(std::int32_t cx, std::int32_t cy) {
  extentCx_ = cx;
  extentCy_ = cy;
}

void ControlBase::DoPropExchange(PropExchange& px) {
  if (px.loading) {
    SetExtent(px.extentCx, px.extentCy);
  } else {
    px.extentCx = extentCx_;
    px.extentCy = extentCy_;
  }
}

void ControlBase::FireEvent(int dispid, std::int16_t argument) {
  if (events_) events_->FireEvent(dispid, argument);
}

void ControlBase::ExchangeVersion(PropExchange& px, std::uint32_t version) {
  if (!px.loading) px.version = version;
}

}  // namespace tq780::control
