// Test fixture of the key-code editor: a console on the simulated keyboard (memory only,
// with a link trace), run in a fresh working folder that holds the layout form, after the
// start-up's translation tables and key map, with sequence tables of the usual form (make
// row r: r; break row r: F0 r; row 0 sends nothing).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/editor.h"
#include "console/keystrokes.h"
#include "console/startup.h"
#include "console/test_console.h"
#include "device/sim_controller.h"

namespace tq780::console {

// Keys for waiting reads only: nothing is typed ahead, so a flush finds the input empty. A
// waiting read with nothing left throws, so a screen that never returns cannot hang a test.
class EditorKeys : public KeyInput {
 public:
  struct OutOfKeys : std::runtime_error {
    OutOfKeys() : std::runtime_error("no more scripted keys") {}
  };
  void Add(std::string key) { keys_.push_back(std::move(key)); }
  // A key typed ahead: already waiting, so any read takes it and a flush drops it.
  void AddWaiting(std::string key) { waiting_.push_back(std::move(key)); }
  std::string ReadKey(bool wait) override {
    if (!waiting_.empty()) {
      std::string k = std::move(waiting_.front());
      waiting_.pop_front();
      return k;
    }
    if (!wait) return "";
    if (onRead) onRead();
    if (keys_.empty()) throw OutOfKeys();
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
  }
  std::size_t left() const { return keys_.size(); }
  std::function<void()> onRead;  // before every waiting read, e.g. to look at the screen

 private:
  std::deque<std::string> keys_;
  std::deque<std::string> waiting_;
};

inline const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);
inline std::string Fn(int n) { return Char(170 + n); }  // F1..F12
inline const std::string kEnter = Char(13), kEsc = Char(27);

inline void UseUsualSequenceRows(Tables& t) {
  for (int r = 0; r < 127; ++r) {
    t.make[r] = {0, static_cast<std::int16_t>(r), 0xFF, 0xFF, 0xFF, 0};
    t.brk[r] = {0, 0xF0, static_cast<std::int16_t>(r), 0xFF, 0xFF, 0xFF, 0xFF, 0};
  }
  t.make[0] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  t.brk[0] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
}

class EditorTest : public ::testing::Test {
 protected:
  explicit EditorTest(const std::string& faults = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("tq780-editor-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::copy_file(std::filesystem::path(TQ780_DATA_DIR) / "TQ780a.FRM",
                               dir_ / "TQ780a.FRM");
    std::string error;
    auto parsed = sim::ParseFaults(faults, &error);
    if (!parsed) throw std::runtime_error(error);
    port = std::make_unique<sim::SimController>(
        std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", *parsed),
        (dir_ / "trace.txt").string());
    console = std::make_unique<Console>(*port, keys);
    FillTranslationTables(keystrokes.tables);
    UseUsualSequenceRows(keystrokes.tables);
    SetUpKeyMap(editor.keyMap);
  }
  ~EditorTest() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  Console& c() { return *console; }
  Screen& screen() { return console->screen; }
  KeySlot& Slot(int key) { return editor.keyMap[static_cast<std::size_t>(key)]; }
  void Type(std::initializer_list<std::string> ks) {
    for (const auto& k : ks) keys.Add(k);
  }
  std::string Status() const { return console->screen.Text(24, 65, 16); }

  // The key's code list 1..count.
  std::vector<int> Codes(int key) {
    const KeySlot& s = Slot(key);
    return std::vector<int>(s.codes.begin() + 1, s.codes.begin() + 1 + s.codes[0]);
  }
  std::vector<std::string> Names(int key) {
    const KeySlot& s = Slot(key);
    return std::vector<std::string>(s.names.begin() + 1, s.names.begin() + 1 + s.strokeCount());
  }
  void SetCodes(int key, const std::vector<int>& codes) {
    KeySlot& s = Slot(key);
    s.codes[0] = static_cast<std::int16_t>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
      s.codes[i + 1] = static_cast<std::int16_t>(codes[i]);
  }

  // Bytes the keyboard was sent (trace "tx" lines), in order.
  std::vector<int> Sent() {
    std::ifstream in(dir_ / "trace.txt");
    std::vector<int> out;
    std::string kind, hex;
    while (in >> kind >> hex) {
      if (kind == "tx") out.push_back(std::stoi(hex, nullptr, 16));
    }
    return out;
  }
  std::string Trace() {
    std::ifstream in(dir_ / "trace.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  const std::filesystem::path& dir() const { return dir_; }

  EditorKeys keys;
  std::unique_ptr<sim::SimController> port;
  std::unique_ptr<Console> console;
  Editor editor;
  Keystrokes keystrokes;

 private:
  std::filesystem::path dir_, old_;
};

}  // namespace tq780::console
