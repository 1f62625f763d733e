// The raw serio backend against a fake kernel: a temporary sysfs tree whose drvctl file
// records what is written to it, and a pseudo-terminal standing in for /dev/serio_raw0 with
// the simulated keyboard answering on its other side.
#include "device/serio_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "device/sim_keyboard.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

namespace fs = std::filesystem;

class FakeKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("serio_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "sys/bus/serio/devices/serio0/misc/serio_raw0");
    fs::create_directories(root_ / "sys/bus/serio/drivers/serio_raw");
    fs::create_directories(root_ / "dev");
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();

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
    fs::create_symlink(slave, root_ / "dev/serio_raw0");
    paths_.sysfs = (root_ / "sys").string();
    paths_.dev = (root_ / "dev").string();
  }

  void TearDown() override {
    StopKeyboard();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    fs::remove_all(root_);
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
        for (std::uint8_t r : keyboard_->Receive(b)) (void)!write(master_, &r, 1);
      }
    });
  }

  void StopKeyboard() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

  std::string DriverControl() {
    std::ifstream in(root_ / "sys/bus/serio/devices/serio0/drvctl");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_;
  SerioPaths paths_;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<sim::SimKeyboard> keyboard_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  Bytes received_;
};

TEST_F(FakeKernel, SettingGoesThroughByteForByteWhileThePortIsBorrowed) {
  StartKeyboard();
  SerioPort port("serio0", paths_);
  Screen screen;
  ByteLink link(port, screen);
  const Bytes packet = MakeSettingPacket(kSettingBuzzer, 1);
  {
    PortSession session(port);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(DriverControl(), "serio_raw");
    link.WriteControllerCommand(0xD1);  // nothing reaches the controller: no resend follows
    for (std::uint8_t b : packet) link.SendWithStatus(b);
  }
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(link.linkFail, 0);
  EXPECT_EQ(screen.Text(25, 60, 21), "STATUS:Linking       ");
  StopKeyboard();
  EXPECT_EQ(received_, packet);
  EXPECT_EQ(keyboard_->memory().settings.at(kSettingBuzzer), 1);
}

TEST_F(FakeKernel, SilentKeyboardFailsAndThePortIsGivenBack) {
  StartKeyboard("absent");
  SerioPort port("serio0", paths_);
  Screen screen;
  ByteLink link(port, screen);
  {
    PortSession session(port);
    ASSERT_TRUE(session.ok()) << session.error();
    link.SendWithStatus(0xF1);
  }
  EXPECT_EQ(link.linkFail, 1);
  EXPECT_EQ(screen.Text(25, 67, 13), "No Responce  ");
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  StopKeyboard();
  EXPECT_EQ(received_, Bytes(7, 0xF1));
}

TEST_F(FakeKernel, StaleBytesAreNotTakenForAReply) {
  StartKeyboard();
  SerioPort port("serio0", paths_);
  PortSession session(port);
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(ExchangeRaw(port, 0xFF), std::optional<std::uint8_t>(0xFA));  // AA follows
  EXPECT_EQ(ExchangeRaw(port, 0xF4), std::optional<std::uint8_t>(0xFA));
}

TEST_F(FakeKernel, ClearErrorsNameTheDeviceAndWhatToDo) {
  std::string error;
  EXPECT_FALSE(SerioPort("serio7", paths_).Open(&error));
  EXPECT_NE(error.find("no such port"), std::string::npos) << error;
  EXPECT_NE(error.find("serio7"), std::string::npos) << error;

  fs::remove(root_ / "dev/serio_raw0");
  EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
  EXPECT_NE(error.find("serio_raw"), std::string::npos) << error;
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");  // given back after the failure

  fs::remove_all(root_ / "sys/bus/serio/drivers/serio_raw");
  EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
  EXPECT_NE(error.find("modprobe serio_raw"), std::string::npos) << error;

  if (geteuid() != 0) {  // root may write anything: the check means nothing there
    fs::create_directories(root_ / "sys/bus/serio/drivers/serio_raw");
    fs::permissions(root_ / "sys/bus/serio/devices/serio0/drvctl", fs::perms::owner_read);
    EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
    EXPECT_NE(error.find("permission denied"), std::string::npos) << error;
  }
}

TEST_F(FakeKernel, TerminatedMidTransferGivesThePortBack) {
  // No keyboard answers, so the child is in the middle of its retries when it is stopped.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SerioPort port("serio0", paths_);
    Screen screen;
    ByteLink link(port, screen);
    PortSession session(port);
    for (;;) link.SendWithStatus(0xF1);
  }
  for (int i = 0; i < 500 && DriverControl().empty(); ++i) usleep(10000);
  ASSERT_EQ(DriverControl(), "serio_raw");
  usleep(50000);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
}

}  // namespace
}  // namespace tq780
