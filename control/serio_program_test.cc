// The control's download through the port driver's raw serio backend, against a fake kernel:
// the port is borrowed for the transfer and given back after it, also when the keyboard stops
// answering and when the host is stopped by SIGTERM in the middle. The port is inside the
// driver, out of a test's reach, so its fake keyboard answers from a thread of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "control/abi_test_host.h"
#include "device/fake_serio_kernel.h"
#include "device/test_support/scoped_env.h"

namespace tq780::control {
namespace {

class SerioProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_ = std::make_unique<FakeSerioKernel>(
        std::filesystem::path(::testing::TempDir()) /
        ("serio_program_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(kernel_->ok());
    env_.Set("TQ780_LINK", "serio:serio0");
    env_.Set("TQ780_SYSFS", kernel_->paths().sysfs);
    env_.Set("TQ780_DEV", kernel_->paths().dev);
  }
  void TearDown() override { kernel_.reset(); }

  test::ScopedEnv env_;
  std::unique_ptr<FakeSerioKernel> kernel_;
};

TEST_F(SerioProgramTest, OneKeyGoesThroughByteForByte) {
  // The slowest status read the link takes: a reply may keep the keyboard's thread waiting
  // for 39 s on a loaded machine before the link gives up on it. The link does not spin
  // while it waits, so the wait costs nothing when the reply comes at once.
  env_.Set("TQ780_SERIO_READ_NS", "100000");
  kernel_->StartThread();
  testing::HostedControl ctl;
  ctl.Fill(5, {0x1C, 0xF0, 0x1C});
  EXPECT_EQ(ctl.CallI(TQX_DISPID_PROGRAM, {5}), -1);
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");
  kernel_->StopThread();
  const Bytes expected = {0xF1, 0x1C, 0, 0x0C, 0xF4, 0xF1, 0xF0, 1, 0x0C, 0xF4,
                          0xF1, 0x1C, 2, 0x0C, 0xF4, 0xF1, 0xF7, 3, 0x0C, 0xF4};
  EXPECT_EQ(kernel_->received(), expected);
  EXPECT_EQ(kernel_->keyboard().memory().keys[5], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));
}

TEST_F(SerioProgramTest, SilentKeyboardGivesFalseAndThePortBack) {
  kernel_->SetKeyboard("absent");
  kernel_->StartThread();
  testing::HostedControl ctl;
  EXPECT_EQ(ctl.CallI(TQX_DISPID_DIRECTIOCTRL, {0xFF}), 0);
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");
  kernel_->StopThread();
  EXPECT_EQ(kernel_->received(), Bytes{0xFF});  // the control does not retry DirectIOCtrl
}

// The driver's port is watched too: the program that dies holding it (the control installs no
// handler of its own) has it given back by its watcher. The test reaps the orphaned watcher.
TEST_F(SerioProgramTest, TerminatedMidTransferGivesThePortBack) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // no keyboard answers: the download keeps restarting until stopped
    testing::HostedControl ctl;
    ctl.CallI(TQX_DISPID_PROGRAM, {0});
    _exit(0);
  }
  // The child borrows the port as its first step; give it all the time a loaded machine needs.
  for (int i = 0; i < 6000 && kernel_->DriverControl().empty(); ++i) usleep(10000);
  ASSERT_EQ(kernel_->DriverControl(), "serio_raw");
  kernel_->Bind("serio_raw");  // as the kernel does (the fake follows no drvctl write)
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  int watcher = 0;
  EXPECT_GT(waitpid(-1, &watcher, 0), 0);
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");
}

}  // namespace
}  // namespace tq780::control
