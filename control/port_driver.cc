#include "control/port_driver.h"

#include <optional>

#include "device/link_config.h"
#include "lnkdrv/lnkdrv.h"

namespace tq780::control {
namespace {

class LnkDrv : public PortDriver {
 public:
  int InstallDriver() override { return ::InstallDriver(); }
  int Open() override { return LNK_Open(); }
  int Command(unsigned char b) override { return LNK_Command(b); }
  void OutSts(unsigned char b) override { LNK_OUT_STS(b); }
  void Close() override { LNK_Close(); }
  std::string LinkName(bool* real, std::string* error) override {
    int isReal = 0;
    std::string name = LNK_LinkName(&isReal);
    *real = isReal != 0;
    if (name.empty()) *error = LNK_LastError();
    return name;
  }
  bool Hold(std::string* error) override {
    if (LNK_Hold() != 0) return true;
    *error = LNK_LastError();
    return false;
  }
  void Unhold() override { LNK_Unhold(); }
  int LastReply() override { return LNK_LastReply(); }
  std::string LedgerLink() override {
    std::string error;  // a link that cannot be chosen sent nothing either
    return ResolveLinkValue(std::nullopt, &error);
  }
};

}  // namespace

PortDriver& LnkDriver() {
  static LnkDrv driver;
  return driver;
}

}  // namespace tq780::control
