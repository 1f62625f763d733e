// The control's download through the port driver's raw serio backend, against a fake kernel:
// the port is borrowed for the transfer and given back after it, also when the keyboard stops
// answering and when the host is stopped by SIGTERM in the middle.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "control/abi_test_host.h"
#include "device/fake_serio_kernel.h"

namespace tq780::control {
namespace {

class SerioProgramTest : public FakeKernel {
 protected:
  void SetUp() override {
    FakeKernel::SetUp();
    setenv("TQ780_LINK", "serio:serio0", 1);
    setenv("TQ780_SYSFS", paths_.sysfs.c_str(), 1);
    setenv("TQ780_DEV", paths_.dev.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TQ780_LINK");
    unsetenv("TQ780_SYSFS");
    unsetenv("TQ780_DEV");
    unsetenv("TQ780_SERIO_READ_NS");
    FakeKernel::TearDown();
  }
};

TEST_F(SerioProgramTest, OneKeyGoesThroughByteForByte) {
  setenv("TQ780_SERIO_READ_NS", std::to_string(kPatientRead.count()).c_str(), 1);
  StartKeyboard();
  testing::HostedControl ctl;
  ctl.Fill(5, {0x1C, 0xF0, 0x1C});
  EXPECT_EQ(ctl.CallI(TQX_DISPID_PROGRAM, {5}), -1);
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  StopKeyboard();
  const Bytes expected = {0xF1, 0x1C, 0, 0x0C, 0xF4, 0xF1, 0xF0, 1, 0x0C, 0xF4,
                          0xF1, 0x1C, 2, 0x0C, 0xF4, 0xF1, 0xF7, 3, 0x0C, 0xF4};
  EXPECT_EQ(received_, expected);
  EXPECT_EQ(keyboard_->memory().keys[5], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));
}

TEST_F(SerioProgramTest, SilentKeyboardGivesFalseAndThePortBack) {
  StartKeyboard("absent");
  testing::HostedControl ctl;
  EXPECT_EQ(ctl.CallI(TQX_DISPID_DIRECTIOCTRL, {0xFF}), 0);
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
}

TEST_F(SerioProgramTest, TerminatedMidTransferGivesThePortBack) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // no keyboard answers: the download keeps restarting until stopped
    testing::HostedControl ctl;
    ctl.CallI(TQX_DISPID_PROGRAM, {0});
    _exit(0);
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
}  // namespace tq780::control
