#include "cli/next_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/fake_kernel_fixture.h"
#include "device/serio_port.h"

namespace tq780::cli {
namespace {

class NextKeyboardTest : public FakeKernel {
 protected:
  void SetUp() override {
    FakeKernel::SetUp();
    stop_ = 0;
    ASSERT_EQ(::pipe(input_), 0);
    sigemptyset(&mask_);
  }
  void TearDown() override {
    if (input_[0] >= 0) ::close(input_[0]);
    if (input_[1] >= 0) ::close(input_[1]);
    FakeKernel::TearDown();
  }
  // What the keyboard sends on its own, as if it had just been plugged in.
  void KeyboardSends(std::uint8_t b) { kernel_->Send({b}); }
  void Type(const char* text) {
    ASSERT_EQ(::write(input_[1], text, strlen(text)), static_cast<ssize_t>(strlen(text)));
  }
  void EndInput() {
    ::close(input_[1]);
    input_[1] = -1;
  }

  int input_[2] = {-1, -1};
  sigset_t mask_;
  static inline volatile sig_atomic_t stop_ = 0;
  static bool Stopped() { return stop_ != 0; }
};

TEST_F(NextKeyboardTest, AKeyboardPluggedInStartsTheNextOne) {
  SerioPort port("serio0", paths_);
  std::atomic<bool> done{false};
  NextKeyboard next = NextKeyboard::kEnd;
  std::thread wait([&] {
    next = WaitForNextKeyboard(input_[0], &port, &mask_, &Stopped);
    done = true;
  });
  // What came before the wait held the port went to the system, so the keyboard goes on
  // sending until the wait has seen it.
  while (!done) {
    KeyboardSends(0xAA);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  wait.join();
  EXPECT_EQ(next, NextKeyboard::kPluggedIn);
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");  // the port is given back after the wait
}

TEST_F(NextKeyboardTest, EnterOrTheEndOfTheInput) {
  SerioPort port("serio0", paths_);
  Type("x\n");
  EXPECT_EQ(WaitForNextKeyboard(input_[0], &port, &mask_, &Stopped), NextKeyboard::kEnter);
  Type("\n");
  EXPECT_EQ(WaitForNextKeyboard(input_[0], nullptr, &mask_, &Stopped), NextKeyboard::kEnter);
  EndInput();
  EXPECT_EQ(WaitForNextKeyboard(input_[0], nullptr, &mask_, &Stopped), NextKeyboard::kEnd);
  stop_ = 1;
  EXPECT_EQ(WaitForNextKeyboard(input_[0], &port, &mask_, &Stopped), NextKeyboard::kEnd);
}

}  // namespace
}  // namespace tq780::cli
