// The port-driver library as the control sees it: the five functions it imports by name.
// The control's members are written against this interface so that tests can record the
// calls; in the library it is the real liblnkdrv.so.
#pragma once

namespace tq780::control {

class PortDriver {
 public:
  virtual ~PortDriver() = default;
  virtual int InstallDriver() = 0;
  virtual int Open() = 0;                    // LNK_Open
  virtual int Command(unsigned char b) = 0;  // LNK_Command
  virtual void OutSts(unsigned char b) = 0;  // LNK_OUT_STS
  virtual void Close() = 0;                  // LNK_Close
};

// liblnkdrv.so itself.
PortDriver& LnkDriver();

}  // namespace tq780::control
