// The port-driver library as the control sees it: the five functions it imports by name.
// The control's members are written against this interface so that tests can record the
// calls; in the library it is the real liblnkdrv.so.
#pragma once

#include <string>

namespace tq780::control {

class PortDriver {
 public:
  virtual ~PortDriver() = default;
  virtual int InstallDriver() = 0;
  virtual int Open() = 0;                    // LNK_Open
  virtual int Command(unsigned char b) = 0;  // LNK_Command
  virtual void OutSts(unsigned char b) = 0;  // LNK_OUT_STS
  virtual void Close() = 0;                  // LNK_Close

  // Not one of the five: the link Open would reach, for the operator ("simulated keyboard",
  // "serio0"), and whether it is a real keyboard's port; "" with `error` set when no link can
  // be chosen.
  virtual std::string LinkName(bool* real, std::string* error) {
    (void)real;
    (void)error;
    return "";
  }

  // Not one of the five either: keeps the keyboard for the host across the connections that
  // follow, until Unhold (LNK_Hold); false with `error` when another program has it or it
  // cannot be reached. A driver without a hold holds nothing and says true.
  virtual bool Hold(std::string* error) {
    (void)error;
    return true;
  }
  virtual void Unhold() {}
  // The keyboard's answer to the last byte sent (LNK_LastReply); -1 when nothing answered.
  virtual int LastReply() { return -1; }
  // The link's value under which the control's downloads go into the ledger ("sim",
  // "serio:serio0"); empty keeps no ledger, as a test's driver does.
  virtual std::string LedgerLink() { return ""; }
};

// liblnkdrv.so itself.
PortDriver& LnkDriver();

}  // namespace tq780::control
