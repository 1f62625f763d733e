// A borrowed keyboard port's watcher: a child forked with the borrow that gives the port back
// to the system's keyboard driver when the program dies holding it (SIGKILL, a crash, the OOM
// killer), so that the keyboard types again within a second instead of at the next run. It
// learns of the death by the end of a socket only the program holds; a normal give-back
// tells it to go quietly.
//
// The child runs in a session of its own, ignores the stop signals and closes every
// descriptor it inherited (the lock's, the device's) but that socket and standard error. It
// makes only async-signal-safe calls (the program may run threads), on what was prepared
// before the fork.
#pragma once

#include <sys/types.h>

#include "device/port_release.h"

namespace tq780 {

class PortWatcher {
 public:
  PortWatcher() = default;
  ~PortWatcher() { Dismiss(); }
  PortWatcher(const PortWatcher&) = delete;
  PortWatcher& operator=(const PortWatcher&) = delete;

  // Starts the watcher for `release` (a watcher already running is dismissed first). False
  // when it cannot be started: the port is then given back only by the program itself.
  bool Start(const PortRelease& release);
  // Tells the watcher to go quietly and waits for it to end.
  void Dismiss();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int socket_ = -1;  // the program's end of the socket pair
};

}  // namespace tq780
