// The test fixture over the fake serio kernel (device/fake_serio_kernel.h): a fresh tree and
// keyboard for each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "device/fake_serio_kernel.h"
#include "device/serio_port.h"

namespace tq780 {

class FakeKernel : public ::testing::Test {
 protected:
  using Bytes = tq780::Bytes;

  // The status read of a port the test cannot reach (built by the link table or inside the
  // port driver), whose keyboard answers from its own thread: the longest the link allows,
  // 39 s per reply wait, so that a loaded machine never makes an answer late. The port sleeps
  // while it waits, so an answer that comes at once costs no more than it does.
  static constexpr std::chrono::nanoseconds kPatientRead{100000};

  void SetUp() override {
    kernel_ = std::make_unique<FakeSerioKernel>(
        std::filesystem::path(::testing::TempDir()) /
        ("serio_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(kernel_->ok());
    paths_ = kernel_->paths();
    root_ = kernel_->root();
  }
  void TearDown() override { kernel_.reset(); }

  // A port whose waits let the keyboard answer: no answer races a timeout.
  std::unique_ptr<SerioPort> Port() {
    return std::make_unique<SerioPort>("serio0", paths_, SerioPort::kStatusReadCost, kernel_.get());
  }

  // The keyboard answers from a thread of its own, for ports the test does not build.
  void StartKeyboard(const std::string& faults = "") {
    kernel_->SetKeyboard(faults);
    kernel_->StartThread();
  }
  void StopKeyboard() { kernel_->StopThread(); }

  std::string DriverControl() const { return kernel_->DriverControl(); }
  void Bind(const std::string& driver) { kernel_->Bind(driver); }
  Bytes received() { return kernel_->received(); }
  sim::SimKeyboard& keyboard() { return kernel_->keyboard(); }

  std::unique_ptr<FakeSerioKernel> kernel_;
  SerioPaths paths_;
  std::filesystem::path root_;
};

}  // namespace tq780
