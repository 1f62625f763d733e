// Test support for screens: a console on a simulated keyboard, driven by scripted keys. Each key
// read keeps a copy of the screen as it stood, so a test can look at what the operator saw at every
// wait. Each test runs in a folder of its own, which is the working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screens.h"
#include "device/sim_controller.h"

namespace tq780::console {

class RecordingKeys : public KeyInput {
 public:
  // The screen whose copy every read keeps.
  void Watch(const Screen* screen) { screen_ = screen; }

  // Every character of `text` is one key ("12\r": 1, 2, Enter).
  void Type(std::string_view text) {
    for (const char ch : text) keys_.emplace_back(1, ch);
  }
  // One key of several characters (0 and an extended code).
  void Press(std::string key) { keys_.push_back(std::move(key)); }

  std::string ReadKey(bool wait) override {
    if (screen_) shots.push_back(*screen_);
    if (keys_.empty()) {
      if (!wait) return "";
      throw std::runtime_error("the screen waits for a key the test did not script");
    }
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }

  std::size_t left() const { return keys_.size(); }

  std::vector<Screen> shots;  // the screen at every read, in order

 private:
  const Screen* screen_ = nullptr;
  std::deque<std::string> keys_;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    oldDir_ = std::filesystem::current_path();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("console_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    screens_.reset();
    console_.reset();
    port_.reset();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  // A console on a new simulated keyboard with the given TQ780_SIM_FAULTS rules.
  void Open(const std::string& faults = "") {
    std::string error;
    auto parsed = sim::ParseFaults(faults, &error);
    ASSERT_TRUE(parsed) << error;
    port_ = std::make_unique<sim::SimController>(
        std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", *parsed),
        (dir_ / "trace.txt").string());
    console_ = std::make_unique<Console>(*port_, keys_);
    screens_ = std::make_unique<Screens>();
    keys_.Watch(&console_->screen);
  }

  // Bytes written for the keyboard, every attempt counted, from the trace.
  std::vector<std::uint8_t> Sent() const {
    std::vector<std::uint8_t> bytes;
    std::ifstream in(dir_ / "trace.txt");
    std::string kind, hex;
    while (in >> kind >> hex) {
      if (kind == "tx") bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16)));
    }
    return bytes;
  }

  // Shots taken while "<Press any key to continue>" stood at row 25, column 30.
  std::vector<const Screen*> PressAnyKeyShots() const {
    std::vector<const Screen*> found;
    for (const auto& s : keys_.shots) {
      if (s.Text(25, 30, 27) == "<Press any key to continue>") found.push_back(&s);
    }
    return found;
  }

  // Copies a file of data/ into the working directory.
  static void CopyDataFile(const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(TQ780_DATA_DIR) / name, name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  Console& c() { return *console_; }
  Screens& screens() { return *screens_; }
  const sim::Memory& memory() { return port_->keyboard().memory(); }

  RecordingKeys keys_;
  std::filesystem::path dir_;

 private:
  std::filesystem::path oldDir_;
  std::unique_ptr<sim::SimController> port_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Screens> screens_;
};

}  // namespace tq780::console
