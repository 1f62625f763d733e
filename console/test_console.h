// Test fixture of the console: a Console on the simulated keyboard (memory only) with
// scripted keys, and the screens' own state.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/screens.h"
#include "device/sim_controller.h"

namespace tq780::console {

// Keys handed out one per ReadKey. A waiting read with nothing left ends the test's run of
// a screen by throwing, so a loop that never returns cannot hang the test.
class ScriptedKeys : public KeyInput {
 public:
  struct OutOfKeys : std::runtime_error {
    OutOfKeys() : std::runtime_error("no more scripted keys") {}
  };

  void Add(std::string key) { keys_.push_back(std::move(key)); }
  std::string ReadKey(bool wait) override {
    if (onRead) onRead();
    if (keys_.empty()) {
      if (wait) throw OutOfKeys();
      return "";
    }
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
  }
  std::size_t left() const { return keys_.size(); }

  std::function<void()> onRead;  // called before every read, e.g. to look at the screen

 private:
  std::deque<std::string> keys_;
};

// An extended key as the key input delivers it: 0 and the code.
inline std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }
inline std::string Char(int code) { return std::string(1, static_cast<char>(code)); }

struct TestConsole {
  TestConsole()
      : port(std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", sim::Faults{}), ""),
        c(port, keys) {}

  sim::SimController port;
  ScriptedKeys keys;
  Console c;
  Screens screens;
};

}  // namespace tq780::console
