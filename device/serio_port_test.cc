// The raw serio backend against a fake kernel (device/fake_serio_kernel.h).
#include "device/serio_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "device/fake_serio_kernel.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

namespace fs = std::filesystem;

TEST_F(FakeKernel, SettingGoesThroughByteForByteWhileThePortIsBorrowed) {
  StartKeyboard();
  SerioPort port("serio0", paths_, kPatientRead);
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
  SerioPort port("serio0", paths_, kPatientRead);
  PortSession session(port);
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(ExchangeRaw(port, 0xFF), std::optional<std::uint8_t>(0xFA));  // AA follows
  usleep(100000);  // the self-test code has come in by the next exchange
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
