// The console's key input: one key without echo, in the console's convention. The terminal
// layer implements it for a real terminal; tests script it.
#pragma once

#include <string>

namespace tq780::console {

class KeyInput {
 public:
  virtual ~KeyInput() = default;

  // One key: a character for a key with one (Enter 13, Esc 27), 171..180 for F1..F10,
  // 181 and 182 for F11 and F12, and two characters, 0 and the extended code, for keys
  // without a character (Up 72, Down 80, Left 75, Right 77). With `wait` false an empty
  // string means no key is waiting. The bytes are the characters as unsigned values.
  virtual std::string ReadKey(bool wait) = 0;

  // While on, every key is a keystroke to record: a terminal delivers Ctrl+C as the
  // character 3 instead of ending the program. Off again, Ctrl+C is the way out.
  virtual void SetEveryKeyRecorded(bool on) { (void)on; }
};

// Every key recorded for the life of one capture.
class EveryKeyRecorded {
 public:
  explicit EveryKeyRecorded(KeyInput& keys) : keys_(keys) { keys_.SetEveryKeyRecorded(true); }
  ~EveryKeyRecorded() { keys_.SetEveryKeyRecorded(false); }
  EveryKeyRecorded(const EveryKeyRecorded&) = delete;
  EveryKeyRecorded& operator=(const EveryKeyRecorded&) = delete;

 private:
  KeyInput& keys_;
};

}  // namespace tq780::console
