// One program at a time on one keyboard: a transfer unit holds an flock on the keyboard's lock
// file from its Open to its Close, so that two programs never interleave their bytes or save
// over each other's memory. The holder writes its name and process id into the file, so that
// the one that has to wait can say who is in the way.
#pragma once

#include <chrono>
#include <string>

namespace tq780 {

// How long a second program waits for the keyboard before it gives up: long enough for a short
// command of another program to end (a setting, a reset), short enough for a script.
inline constexpr std::chrono::milliseconds kKeyboardLockWait{2000};

// kKeyboardLockWait, or TQ780_LOCK_WAIT_MS when set to a whole number (for tests that must see
// a program while it waits, however slow the machine).
std::chrono::milliseconds KeyboardLockWait();

class KeyboardLock {
 public:
  KeyboardLock() = default;
  ~KeyboardLock() { Release(); }
  KeyboardLock(KeyboardLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  KeyboardLock& operator=(KeyboardLock&& other) noexcept;
  KeyboardLock(const KeyboardLock&) = delete;
  KeyboardLock& operator=(const KeyboardLock&) = delete;

  // Takes the lock on `path` (made when missing, with its folder), waiting at most `wait`
  // while another process holds it. False with the reason in `error`: "<what> is in use by
  // tq780 (process 1234)", or why the lock file cannot be used.
  bool Acquire(const std::string& path, const std::string& what, std::string* error,
               std::chrono::milliseconds wait = KeyboardLockWait());
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder for the lock files of real ports: /run/tq780 when it is there (the package makes
// it, for the group tq780, so that every member sees one lock), else $XDG_RUNTIME_DIR/tq780,
// else /tmp/tq780-UID.
std::string RuntimeLockFolder();

// The lock file of the serio port `portName` seen through the sysfs root `sysfs`. A root other
// than /sys (a test's fake kernel) gets a name of its own, so that such tests never share a
// lock with each other or with a real port.
std::string PortLockPath(const std::string& portName, const std::string& sysfs);

// The lock file of a simulated keyboard's state file: beside it, with ".lock" added.
std::string StateLockPath(const std::string& statePath);

}  // namespace tq780
