// The raw serio backend against a fake kernel (device/fake_serio_kernel.h). The keyboard
// answers inside the port's wait, so no answer races a timeout.
#include "device/serio_port.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/link_status.h"
#include "device/fake_kernel_fixture.h"
#include "device/link_select.h"
#include "device/link_trace.h"
#include "device/sim_controller.h"
#include "device/test_support/scoped_env.h"
#include "device/typematic.h"
#include "keyboard/port_borrow.h"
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

TEST_F(FakeKernel, SettingGoesThroughByteForByteWhileThePortIsBorrowed) {
  kernel_->SetKeyboard();
  auto port = Port();
  Screen screen;
  console::LinkStatus status(screen);
  ByteLink link(*port, &status);
  const Bytes packet = MakeSettingPacket(kSettingBuzzer, 1);
  bool allAccepted = true;
  {
    keyboard::PortBorrow session(*port);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(DriverControl(), "serio_raw");
    link.WriteControllerCommand(0xD1);  // nothing reaches the controller: no resend follows
    for (std::uint8_t b : packet) allAccepted &= link.SendWithStatus(b).accepted;
  }
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_TRUE(allAccepted);
  EXPECT_EQ(screen.Text(25, 60, 21), "STATUS:Linking       ");
  EXPECT_EQ(received(), packet);
  EXPECT_EQ(keyboard().memory().settings.at(kSettingBuzzer), 1);
}

TEST_F(FakeKernel, SilentKeyboardFailsAndThePortIsGivenBack) {
  kernel_->SetKeyboard("absent");
  auto port = Port();
  Screen screen;
  console::LinkStatus status(screen);
  ByteLink link(*port, &status);
  ByteResult sent;
  {
    keyboard::PortBorrow session(*port);
    ASSERT_TRUE(session.ok()) << session.error();
    sent = link.SendWithStatus(0xF1);
  }
  EXPECT_FALSE(sent.accepted);
  EXPECT_EQ(screen.Text(25, 67, 13), "No Responce  ");
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(received(), Bytes(7, 0xF1));
}

TEST_F(FakeKernel, BytesBetweenExchangesAreNotTakenForAReply) {
  kernel_->SetKeyboard();
  auto port = Port();
  keyboard::PortBorrow session(*port);
  ASSERT_TRUE(session.ok());
  // The reset's AA comes right behind its FA, and a keystroke comes in before the next byte.
  EXPECT_EQ(ExchangeRaw(*port, 0xFF), std::optional<std::uint8_t>(0xFA));
  kernel_->Send({0x1C});
  EXPECT_EQ(ExchangeRaw(*port, 0xF4), std::optional<std::uint8_t>(0xFA));
  EXPECT_EQ(ExchangeRaw(*port, 0xF4), std::optional<std::uint8_t>(0xFA));
}

// A reply already in when the link first looks (the program was held up after writing, or
// the keyboard is quick) is the reply, not a byte left from before: through the wait and
// through status reads made one by one. Without an answer the real wait runs out.
TEST_F(FakeKernel, ReplyInBeforeTheFirstLookIsTaken) {
  kernel_->SetKeyboard();
  SerioPort port("serio0", paths_);  // the real wait
  keyboard::PortBorrow session(port);
  ASSERT_TRUE(session.ok()) << session.error();
  for (const bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "status reads" : "wait");
    port.HoldInterrupts();
    port.WriteData(0xF4);
    kernel_->Readable(-1, {});  // the keyboard has answered
    if (oneByOne) {
      EXPECT_EQ(port.ReadStatus(), 0);
      std::uint8_t status = 0;
      for (int i = 0; i < 1000 && !(status & kStatusOutputFull); ++i) status = port.ReadStatus();
      EXPECT_EQ(status & kStatusOutputFull, kStatusOutputFull);
    } else {
      EXPECT_TRUE(port.WaitStatus(kStatusOutputFull, 0, kReadyWait));
      EXPECT_TRUE(port.WaitStatus(kStatusOutputFull, kStatusOutputFull, kReplyWait));
    }
    EXPECT_EQ(port.ReadData(), 0xFA);
    port.ReleaseInterrupts();
  }
  kernel_->SetKeyboard("absent");
  port.HoldInterrupts();
  port.WriteData(0xF4);
  kernel_->Readable(-1, {});
  EXPECT_FALSE(port.WaitStatus(kStatusOutputFull, kStatusOutputFull, 1000));
  port.ReleaseInterrupts();
}

// The byte link's edge cases give the same trace lines, flag and verdicts on both links. Where
// they differ it is by design: the simulated controller traces what the keyboard sent (the
// self-test code too), the serio link what it read.
TEST_F(FakeKernel, EdgeCasesGiveTheSameLinesOnBothLinks) {
  struct Case {
    const char* what;
    const char* faults;
    Bytes bytes;
    bool trace;  // SendWithTrace instead of SendWithStatus
    std::string lines;
    int flag;
    std::vector<std::string> shown;
    std::string serioLines = "";  // when not `lines`
  };
  const std::string link = "STATUS:Linking       ", resend = "STATUS:Resend        ",
                    none = "STATUS:No Responce   ";
  auto seven = [](const std::string& lines) {
    std::string out;
    for (int i = 0; i < 7; ++i) out += lines;
    return out;
  };
  std::vector<std::string> gaveUp(6, resend);
  gaveUp.push_back(none);
  const std::string packet =
      "tx F1\nrx FA\ntx 01\nrx FA\ntx 02\nrx FA\ntx 00\nrx FA\ntx F4\nrx FA\n";
  const Case cases[] = {
      {"acknowledged at once", "", {0xF1}, false, "tx F1\nrx FA\n", 0, {link}},
      {"never answered", "absent", {0xF1}, false, seven("tx F1\nto F1\n"), 1, gaveUp},
      {"refused twice, then accepted",
       "fe@1-2",
       {0xF1},
       false,
       "tx F1\nrx FE\ntx F1\nrx FE\ntx F1\nrx FA\n",
       0,
       {resend, resend, link}},
      {"the value FA without a reply is not accepted",
       "absent",
       {0xFA},
       false,
       seven("tx FA\nto FA\n"),
       1,
       gaveUp},
      {"a reset, then a packet",
       "",
       {0xFF, 0xF1, 0x01, 0x02, 0x00, 0xF4},
       false,
       "tx FF\nrx FA\nrx AA\n" + packet,
       0,
       std::vector<std::string>(6, link),
       "tx FF\nrx FA\n" + packet},
      {"trace sender", "", {0xF1, 0x00}, true, "tx F1\nrx FA\ntx 00\nrx FA\n", 0, {}},
      {"trace sender, never answered", "absent", {0x80}, true, seven("tx 80\nto 80\n"), 1, {}},
  };
  const std::string tracePath = (root_ / "trace.txt").string();
  for (const Case& c : cases) {
    for (const bool serio : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (serio ? ", serio" : ", simulated"));
      Screen screen;
      std::vector<std::string> shown;
      screen.SetPresenter([&] {
        if (!c.trace) shown.push_back(screen.Text(25, 60, 21));
      });
      std::string error;
      const auto faults = sim::ParseFaults(c.faults, &error);
      ASSERT_TRUE(faults) << error;
      std::remove(tracePath.c_str());
      std::unique_ptr<ControllerPort> port;
      if (serio) {
        kernel_->SetKeyboard(c.faults);
        port = std::make_unique<TracingPort>(Port(), tracePath);
      } else {
        port = std::make_unique<sim::SimController>(
            std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", *faults), tracePath);
      }
      console::LinkStatus status(screen);
      ByteLink l(*port, &status);
      int flag = 0;
      {
        keyboard::PortBorrow session(*port);
        ASSERT_TRUE(session.ok()) << session.error();
        for (std::uint8_t b : c.bytes)
          flag |= (c.trace ? l.SendWithTrace(b) : l.SendWithStatus(b)).accepted ? 0 : 1;
      }
      port.reset();  // the trace is complete
      EXPECT_EQ(ReadAll(tracePath), serio && !c.serioLines.empty() ? c.serioLines : c.lines);
      EXPECT_EQ(flag, c.flag);
      EXPECT_EQ(shown, c.shown);
      if (c.trace) {
        EXPECT_EQ(screen.Text(24, 50, 7), c.bytes.size() > 1 ? "OUT :01" : "OUT :80");
      }
    }
  }
}

TEST_F(FakeKernel, ClearErrorsNameTheDeviceAndWhatToDo) {
  std::string error;
  EXPECT_FALSE(SerioPort("serio7", paths_).Open(&error));
  EXPECT_NE(error.find("no such port"), std::string::npos) << error;
  EXPECT_NE(error.find("serio7"), std::string::npos) << error;

  kernel_->NameNode("serio_raw0");  // never appears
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

// The port goes back to the driver that had it (atkbd also when a killed program left it on
// serio_raw), and a port that is not a keyboard's (a touchpad's on psmouse) is never taken.
TEST_F(FakeKernel, PortGoesBackToTheDriverThatHadIt) {
  struct Case {
    const char* bound;
    bool opens;
    // To drvctl, over the open and the close; the fake's link does not follow it, so a port
    // that still shows serio_raw after the give-back gets it once more, and only once.
    const char* written;
    const char* named;  // in the error
  };
  for (const Case& c :
       {Case{"atkbd", true, "serio_rawatkbd", ""}, Case{"serio_raw", true, "atkbdatkbd", ""},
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
  test::ScopedEnv env;  // the link table reads its settings from the environment
  const fs::path trace = root_ / "trace.txt";
  env.Set("TQ780_SYSFS", paths_.sysfs);
  env.Set("TQ780_DEV", paths_.dev);
  env.Set("TQ780_TRACE", trace.string());
  kernel_->SetKeyboard("mute@2");
  LinkChoice choice = OpenLink("serio:serio0");
  ASSERT_TRUE(choice.link) << choice.error;
  ControllerPort& port = choice.link->port();
  auto* traced = dynamic_cast<TracingPort*>(&port);
  ASSERT_NE(traced, nullptr);
  dynamic_cast<SerioPort&>(traced->inner()).SetWait(kernel_.get());
  EXPECT_EQ(choice.link->name(), "serio0");
  EXPECT_TRUE(choice.link->real());
  EXPECT_EQ(choice.link->typing(), nullptr);
  EXPECT_EQ(DriverControl(), "");  // checked, not borrowed
  {
    keyboard::PortBorrow session(port);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(ExchangeRaw(port, 0xF4), std::optional<std::uint8_t>(0xFA));
    EXPECT_EQ(ExchangeRaw(port, 0xF4), std::nullopt);
    // A reset's AA comes in the read of its FA: not the reply, but in the record.
    kernel_->SetKeyboard();
    EXPECT_EQ(ExchangeRaw(port, 0xFF), std::optional<std::uint8_t>(0xFA));
  }
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(ReadAll(trace), "tx F4\nrx FA\ntx F4\nto F4\ntx FF\nrx FA\nrx AA\n");
}

TEST_F(FakeKernel, LinkValuesAreCheckedBeforeAnythingIsBorrowed) {
  test::ScopedEnv env;  // the link table reads its settings from the environment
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
    EXPECT_FALSE(link.link);
    EXPECT_EQ(link.error.rfind(std::string("TQ780_LINK=") + c.value + ": ", 0), 0u) << link.error;
    EXPECT_NE(link.error.find(c.named), std::string::npos) << link.error;
  }
  EXPECT_EQ(DriverControl(), "");
  struct Facts {
    const char* value;
    const char* name;
    bool real;
  };
  for (const Facts& f :
       {Facts{"sim", "simulated keyboard", false}, Facts{"serio:serio1", "serio1", true},
        Facts{"parallel", "parallel", false}}) {
    const LinkFacts facts = DescribeLink(f.value);
    EXPECT_EQ(facts.name, f.name) << f.value;
    EXPECT_EQ(facts.real, f.real) << f.value;
  }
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

  // Found on serio_raw (a program was killed), it goes to atkbd at the end, with the rate.
  Bind("serio_raw");
  std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();
  SerioPort raw("serio0", paths_);
  ASSERT_TRUE(raw.Open(&error)) << error;
  raw.KeepTypematic(0x2B);
  raw.Close();
  EXPECT_EQ(DriverControl(), "atkbdatkbd");
  EXPECT_NE(raw.typematicError().find("event3"), std::string::npos) << raw.typematicError();
}

}  // namespace
}  // namespace tq780

namespace tq780 {
namespace {

// The trees the environment names may hold links: neither drvctl nor the node is opened
// through one (root would write into the file it names), and the node must be a device.
TEST_F(FakeKernel, NoLinkIsFollowedAndTheNodeMustBeADevice) {
  const fs::path victim = root_ / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, root_ / "dev/serio_raw_link");
  std::ofstream(root_ / "dev/serio_raw_file") << "keep";
  struct Case {
    const char* what;
    const char* devname;
    bool drvctlLink;
    const char* said;
  };
  for (const Case& c : {Case{"node is a link", "serio_raw_link", false, "not the kernel's"},
                        Case{"node is a file", "serio_raw_file", false, "not the kernel's"},
                        Case{"drvctl is a link", "", true, "cannot bind serio_raw"}}) {
    SCOPED_TRACE(c.what);
    const fs::path drvctl = root_ / "sys/bus/serio/devices/serio0/drvctl";
    fs::remove(drvctl);
    if (c.drvctlLink) {
      fs::create_symlink(victim, drvctl);
    } else {
      std::ofstream(drvctl).close();
      kernel_->NameNode(c.devname);
    }
    std::string error;
    EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_EQ(ReadAll(root_ / "dev/serio_raw_file"), "keep");
    if (!c.drvctlLink) {
      EXPECT_EQ(DriverControl(), "serio_rawatkbd");  // given back
    }
  }
}

// One program at a time on a port: the second learns who holds it and sends nothing.
TEST_F(FakeKernel, SecondHolderOfAPortIsRefusedNamingTheFirst) {
  auto first = Port();
  std::string error;
  ASSERT_TRUE(first->Open(&error)) << error;
  auto second = Port();
  EXPECT_FALSE(second->Open(&error));
  EXPECT_NE(error.find("serio0 is in use by " + std::string(program_invocation_short_name) +
                       " (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << error;
  EXPECT_EQ(DriverControl(), "serio_raw");  // the first one's borrowing only
  first->Close();
  EXPECT_TRUE(second->Open(&error)) << error;
  second->Close();
}

// atkbd could not take the keyboard back: tried once more, said with the way to recover, and
// the next program takes the driverless port and gives it to atkbd.
TEST_F(FakeKernel, PortLeftWithoutADriverIsSaidAndTakenNextTime) {
  auto port = Port();
  std::string error;
  ASSERT_TRUE(port->Open(&error)) << error;
  Bind("");  // as after atkbd's failed probe
  ::testing::internal::CaptureStderr();
  port->Close();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(DriverControl(), "serio_rawatkbdatkbd");
  EXPECT_NE(said.find("serio0 is left without a driver"), std::string::npos) << said;
  EXPECT_NE(said.find("echo -n atkbd > " + paths_.sysfs + "/bus/serio/devices/serio0/drvctl"),
            std::string::npos)
      << said;

  std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();
  ASSERT_TRUE(port->Probe(&error)) << error;
  ASSERT_TRUE(port->Open(&error)) << error;
  Bind("atkbd");  // this time atkbd takes it
  port->Close();
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");

  // Taken back, the port is not the suite's any more: with no driver it is left alone.
  Bind("");
  EXPECT_FALSE(port->Probe(&error));
  EXPECT_NE(error.find("not a keyboard port"), std::string::npos) << error;
}

}  // namespace
}  // namespace tq780

namespace tq780 {
namespace {

// A user outside the group tq780 is told the command that adds them and that it takes a new
// login: run as nobody, whom no group of the suite lists.
TEST_F(FakeKernel, APortThatMayNotBeWrittenSaysHowToJoinTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::unsetenv("XDG_RUNTIME_DIR");  // nobody's own lock folder
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string error;
    if (SerioPort("serio0", paths_).Open(&error)) ::_exit(1);
    (void)!::write(out[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "1: opened, 3: no user to be";
  EXPECT_NE(said.find("permission denied"), std::string::npos) << said;
  EXPECT_NE(said.find("run 'sudo adduser nobody tq780', then log out and in again"),
            std::string::npos)
      << said;
}

}  // namespace
}  // namespace tq780

namespace tq780 {
namespace {

// Outside the group input the keyboard's input device cannot be read, so the rate in use is
// lost when the driver takes the port back: the reason is kept for the note that says so.
TEST_F(FakeKernel, ARepeatRateThatCannotBeReadSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  fs::create_directories(root_ / "sys/bus/serio/devices/serio0/input/input4/event3");
  fs::create_directories(root_ / "dev/input");
  std::ofstream(root_ / "dev/input/event3").close();
  fs::permissions(root_ / "dev/input/event3", fs::perms::owner_read | fs::perms::owner_write);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string denied;
    if (ReadRepeat(paths_, "serio0", &denied)) ::_exit(1);
    ::_exit(denied.find("event3 to read the repeat rate: Permission denied") != std::string::npos
                ? 0
                : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read, 2: another reason, 3: no user to be";
}

// What the keyboard sends of its own while the port is borrowed (its keys pressed) is taken
// as it came, once, and the i8042's keyboard port is known to translate it to set 1.
TEST_F(FakeKernel, KeystrokesWhileBorrowedAreTakenAsTheyCame) {
  kernel_->SetKeyboard();
  auto port = Port();
  EXPECT_EQ(port->deviceFd(), -1);
  keyboard::PortBorrow session(*port);
  ASSERT_TRUE(session.ok());
  kernel_->Send({0x1E, 0x9E});
  pollfd p{port->deviceFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 60000), 1);  // the bytes are in: no race with their arrival
  std::vector<std::uint8_t> got;
  while (got.size() < 2) {
    const auto more = port->TakeKeystrokes();
    got.insert(got.end(), more.begin(), more.end());
    if (got.size() < 2) {
      ASSERT_EQ(::poll(&p, 1, 60000), 1);
    }
  }
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0x1E, 0x9E}));
  EXPECT_TRUE(port->TakeKeystrokes().empty());
  const std::string description = paths_.sysfs + "/bus/serio/devices/serio0/description";
  for (const auto& [text, translates] :
       {std::pair<std::string, bool>{"i8042 KBD port", true}, {"TQ780 test KBD port", false}}) {
    std::FILE* f = std::fopen(description.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
    EXPECT_EQ(port->TranslatesToSet1(), translates) << text;
  }
}

}  // namespace
}  // namespace tq780
