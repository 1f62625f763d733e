// A fake kernel side for the raw serio link: a temporary sysfs tree whose drvctl file
// records what is written to it, and a pseudo-terminal standing in for /dev/serio_raw0 with
// the simulated keyboard answering on its other side. For tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "device/serio_port.h"
#include "device/sim_keyboard.h"
#include "protocol/frames.h"

namespace tq780 {

class FakeKernel : public ::testing::Test {
 protected:
  using Bytes = tq780::Bytes;

  // The fake keyboard is a thread of this busy test machine, not a keyboard that answers
  // within milliseconds: tests that count on an answer give it the longer wait of a slow
  // status read (0.8 s per reply instead of 50 ms).
  static constexpr std::chrono::nanoseconds kPatientRead{2000};

  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("serio_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sys/bus/serio/devices/serio0/misc/serio_raw0");
    std::filesystem::create_directories(root_ / "sys/bus/serio/drivers/serio_raw");
    std::filesystem::create_directories(root_ / "dev");
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();
    Bind("atkbd");

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    const std::string slave = ptsname(master_);
    // Raw mode, so bytes pass the terminal line discipline unchanged.
    slave_ = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    std::filesystem::create_symlink(slave, root_ / "dev/serio_raw0");
    paths_.sysfs = (root_ / "sys").string();
    paths_.dev = (root_ / "dev").string();
  }

  void TearDown() override {
    StopKeyboard();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    std::filesystem::remove_all(root_);
  }

  // The simulated keyboard answers on the far side of the pseudo-terminal.
  void StartKeyboard(const std::string& faults = "") {
    std::string error;
    keyboard_ = std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "",
                                                   *sim::ParseFaults(faults, &error));
    running_ = true;
    thread_ = std::thread([this] {
      while (running_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        std::uint8_t b;
        if (read(master_, &b, 1) != 1) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(b);
        const std::vector<std::uint8_t> reply = keyboard_->Receive(b);
        // A keyboard answers a moment after the byte, never before the link has seen that
        // nothing from earlier still waits (the first status read after its write).
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!reply.empty()) (void)!write(master_, reply.data(), reply.size());
      }
    });
  }

  void StopKeyboard() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

  // The driver the port is bound to, as its sysfs `driver` link shows it ("": none). The
  // fake kernel does not follow what is written to drvctl.
  void Bind(const std::string& driver) {
    const std::filesystem::path link = root_ / "sys/bus/serio/devices/serio0/driver";
    std::filesystem::remove(link);
    if (driver.empty()) return;
    std::filesystem::create_directories(root_ / "sys/bus/serio/drivers" / driver);
    std::filesystem::create_directory_symlink("../../drivers/" + driver, link);
  }

  std::string DriverControl() {
    std::ifstream in(root_ / "sys/bus/serio/devices/serio0/drvctl");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path root_;
  SerioPaths paths_;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<sim::SimKeyboard> keyboard_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  Bytes received_;
};

}  // namespace tq780
