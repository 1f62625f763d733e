// The raw serio backend against a fake kernel (device/fake_serio_kernel.h).
#include "device/serio_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/fake_serio_kernel.h"
#include "device/link_select.h"
#include "device/typematic.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The link table reads its settings from the environment; each test sets its own.
struct EnvGuard {
  std::vector<std::string> names;
  void Set(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
    names.push_back(name);
  }
  ~EnvGuard() {
    for (const std::string& n : names) unsetenv(n.c_str());
  }
};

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

// A reply already in when the link first looks (the program was held up after writing) is
// the reply, not a byte left from before.
TEST_F(FakeKernel, ReplyInBeforeTheFirstLookIsTaken) {
  StartKeyboard();
  SerioPort port("serio0", paths_);
  PortSession session(port);
  ASSERT_TRUE(session.ok()) << session.error();
  port.HoldInterrupts();
  port.WriteData(0xF4);
  pollfd p{slave_, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);  // the keyboard has answered
  EXPECT_EQ(port.ReadStatus(), 0);
  std::uint8_t status = 0;
  for (int i = 0; i < 1000 && !(status & kStatusOutputFull); ++i) status = port.ReadStatus();
  EXPECT_EQ(status & kStatusOutputFull, kStatusOutputFull);
  EXPECT_EQ(port.ReadData(), 0xFA);
  port.ReleaseInterrupts();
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

// The port goes back to the driver that had it, and a port that is not a keyboard's (a
// touchpad's on psmouse) is never taken.
TEST_F(FakeKernel, PortGoesBackToTheDriverThatHadIt) {
  struct Case {
    const char* bound;
    bool opens;
    const char* written;  // to drvctl, over the open and the close
    const char* named;    // in the error
  };
  for (const Case& c : {Case{"atkbd", true, "serio_rawatkbd", ""}, Case{"serio_raw", true, "", ""},
                        Case{"psmouse", false, "", "psmouse"}, Case{"", false, "", "no driver"}}) {
    SCOPED_TRACE(c.bound);
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();
    Bind(c.bound);
    SerioPort port("serio0", paths_);
    std::string error;
    EXPECT_EQ(port.Open(&error), c.opens) << error;
    port.Close();
    EXPECT_EQ(DriverControl(), c.written);
    if (!c.opens) {
      EXPECT_NE(error.find("serio0"), std::string::npos) << error;
      EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
  }
}

TEST_F(FakeKernel, SerioLinkBorrowsOnlyForATransferAndTracesIt) {
  EnvGuard env;
  const fs::path trace = root_ / "trace.txt";
  env.Set("TQ780_SYSFS", paths_.sysfs);
  env.Set("TQ780_DEV", paths_.dev);
  env.Set("TQ780_TRACE", trace.string());
  env.Set("TQ780_SERIO_READ_NS", std::to_string(kPatientRead.count()));
  StartKeyboard("mute@2");
  LinkChoice link = OpenLink("serio:serio0");
  ASSERT_TRUE(link.port) << link.error;
  EXPECT_EQ(link.name, "serio0");
  EXPECT_EQ(DriverControl(), "");  // checked, not borrowed
  {
    PortSession session(*link.port);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(ExchangeRaw(*link.port, 0xF4), std::optional<std::uint8_t>(0xFA));
    EXPECT_EQ(ExchangeRaw(*link.port, 0xF4), std::nullopt);
  }
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(ReadAll(trace), "tx F4\nrx FA\ntx F4\nto F4\n");
}

TEST_F(FakeKernel, LinkValuesAreCheckedBeforeAnythingIsBorrowed) {
  EnvGuard env;
  env.Set("TQ780_SYSFS", paths_.sysfs);
  env.Set("TQ780_DEV", paths_.dev);
  struct Case {
    const char* value;
    const char* bound;
    const char* named;
  };
  for (const Case& c :
       {Case{"serio:", "atkbd", "name the port"}, Case{"serio:../serio0", "atkbd", "name the port"},
        Case{"serio:serio9", "atkbd", "no such port"}, Case{"serio:serio0", "psmouse", "psmouse"},
        Case{"parallel", "atkbd", "not a known link; accepted values: sim, serio:"}}) {
    SCOPED_TRACE(c.value);
    Bind(c.bound);
    const LinkChoice link = OpenLink(c.value, std::string("TQ780_LINK=") + c.value);
    EXPECT_FALSE(link.port);
    EXPECT_EQ(link.error.rfind(std::string("TQ780_LINK=") + c.value + ": ", 0), 0u) << link.error;
    EXPECT_NE(link.error.find(c.named), std::string::npos) << link.error;
  }
  EXPECT_EQ(DriverControl(), "");
  EXPECT_EQ(LinkDisplayName("sim"), "simulated keyboard");
  EXPECT_EQ(LinkDisplayName("serio:serio1"), "serio1");
}

TEST(Typematic, ParameterBitsGiveDelayAndPeriod) {
  struct Case {
    std::uint8_t parameter;
    int delay, period;
  };
  for (const Case& c : {Case{0x00, 250, 33}, Case{0x2B, 500, 91}, Case{0x1F, 250, 500},
                        Case{0x60, 1000, 33}, Case{0x7F, 1000, 500}}) {
    const TypematicMs ms = TypematicFromParameter(c.parameter);
    EXPECT_EQ(ms.delay, c.delay) << int(c.parameter);
    EXPECT_EQ(ms.period, c.period) << int(c.parameter);
  }
}

// The keyboard driver sets its own rate when it takes the port back: the rate asked for goes
// to the keyboard's input device after that. A plain file stands in for the device here, so
// the attempt shows as an error that names it.
TEST_F(FakeKernel, RepeatRateGoesToTheKeyboardsInputDeviceAfterTheGiveBack) {
  fs::create_directories(root_ / "sys/bus/serio/devices/serio0/input/input4/event3");
  fs::create_directories(root_ / "dev/input");
  std::ofstream(root_ / "dev/input/event3").close();
  SerioPort port("serio0", paths_);
  std::string error;
  ASSERT_TRUE(port.Open(&error)) << error;
  port.KeepTypematic(0x2B);
  EXPECT_EQ(port.typematicError(), "");
  port.Close();
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_NE(port.typematicError().find((root_ / "dev/input/event3").string()), std::string::npos)
      << port.typematicError();

  // Left on serio_raw, nobody resets the keyboard's rate.
  Bind("serio_raw");
  SerioPort raw("serio0", paths_);
  ASSERT_TRUE(raw.Open(&error)) << error;
  raw.KeepTypematic(0x2B);
  raw.Close();
  EXPECT_EQ(raw.typematicError(), "");
}

}  // namespace
}  // namespace tq780
