#include "lnkdrv/lnkdrv.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/fake_kernel_fixture.h"
#include "device/keyboard_lock.h"
#include "device/sim_keyboard.h"
#include "device/test_support/scoped_env.h"
#include "device/test_support/sim_environment.h"

namespace {

class LnkDrvTest : public ::testing::Test {
 protected:
  void TearDown() override {
    LNK_Close();
    LNK_Unhold();
  }
  tq780::test::SimEnvironment sim_{"lnkdrv"};
  const std::string& state_ = sim_.statePath();
  const std::string& trace_ = sim_.tracePath();
};

TEST_F(LnkDrvTest, AcceptedBytesReachTheSimulatedKeyboardAndItsStateFile) {
  EXPECT_NE(InstallDriver(), 0);
  ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
  for (unsigned char b : {0xF1, 0x01, 0x02, 0x00, 0xF4}) EXPECT_NE(LNK_Command(b), 0);
  LNK_Close();
  EXPECT_EQ(sim_.TraceLines(),
            (std::vector<std::string>{"tx F1", "rx FA", "tx 01", "rx FA", "tx 02", "rx FA", "tx 00",
                                      "rx FA", "tx F4", "rx FA"}));
  EXPECT_EQ(sim_.Memory().settings.at(2), 1);  // buzzer off
}

// The result is true only for the acknowledge code; the reply tells a refusal from silence.
TEST_F(LnkDrvTest, CommandIsTrueOnlyForTheAcknowledgeCodeAndTheReplyIsKept) {
  struct Case {
    unsigned char byte;
    int result;
    int reply;
  };
  sim_.SetFaults("fe@2,mute@3");
  ASSERT_NE(LNK_Open(), 0);
  EXPECT_EQ(LNK_LastReply(), -1);  // nothing sent yet
  for (const Case& c : {Case{0xF4, 1, 0xFA}, Case{0xF4, 0, 0xFE}, Case{0xF4, 0, -1},
                        Case{0xAB, 0, 0xFE},  // not a command the keyboard knows
                        Case{0xF4, 1, 0xFA}}) {
    EXPECT_EQ(LNK_Command(c.byte) != 0, c.result != 0) << c.reply;
    EXPECT_EQ(LNK_LastReply(), c.reply);
  }
  LNK_Close();
  EXPECT_EQ(LNK_LastReply(), 0xFA);  // kept after the connection, for the host to read
  ASSERT_NE(LNK_Open(), 0);
  EXPECT_EQ(LNK_LastReply(), -1);  // a new connection has heard nothing yet
  EXPECT_NE(LNK_Command(0xF4), 0);
  LNK_Close();
  EXPECT_EQ(LNK_Command(0xF4), 0);
  EXPECT_EQ(LNK_LastReply(), -1);  // no connection, nothing sent
}

// Held, the reply of the last byte of one bracket is there after it; the next bracket, a
// byte between brackets and the next hold start without one.
TEST_F(LnkDrvTest, TheReplyOfAHeldTransferIsReadAfterItsBracket) {
  sim_.SetFaults("mute@1,fe@2");
  ASSERT_NE(LNK_Hold(), 0) << LNK_LastError();
  for (int reply : {-1, 0xFE, 0xFA, 0xFA}) {
    ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
    EXPECT_EQ(LNK_LastReply(), -1);
    LNK_Command(0xF4);
    LNK_Close();
    EXPECT_EQ(LNK_LastReply(), reply);
  }
  EXPECT_EQ(LNK_Command(0xF4), 0);  // between the brackets nothing is sent
  EXPECT_EQ(LNK_LastReply(), -1);
  ASSERT_NE(LNK_Open(), 0);
  LNK_Command(0xF4);
  LNK_Close();
  LNK_Unhold();
  ASSERT_NE(LNK_Hold(), 0) << LNK_LastError();
  EXPECT_EQ(LNK_LastReply(), -1);
}

TEST_F(LnkDrvTest, AnUnansweredFaIsNotAccepted) {
  sim_.SetFaults("mute@1");
  ASSERT_NE(LNK_Open(), 0);
  EXPECT_EQ(LNK_Command(0xFA), 0);  // no answer: the byte sent is not a reply
  EXPECT_NE(LNK_Command(0xF4), 0);
  LNK_Close();
}

TEST_F(LnkDrvTest, TheSelfTestCodeAfterAResetIsNoReply) {
  ASSERT_NE(LNK_Open(), 0);
  EXPECT_NE(LNK_Command(0xFF), 0);
  std::vector<int> results;
  for (unsigned char b : {0xF1, 0x01, 0x02, 0x00, 0xF4}) results.push_back(LNK_Command(b));
  LNK_Close();
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(sim_.TraceLines().at(2), "rx AA");  // it came, and the system's handler took it
}

TEST_F(LnkDrvTest, ConnectionsDoNotNest) {
  ASSERT_NE(LNK_Open(), 0);
  EXPECT_EQ(LNK_Open(), 0);
  EXPECT_STRNE(LNK_LastError(), "");
  EXPECT_NE(LNK_Command(0xF4), 0);  // the first connection is still open
  LNK_Close();
  EXPECT_NE(LNK_Open(), 0);
  LNK_Close();
  LNK_Close();  // closing twice is harmless
}

TEST_F(LnkDrvTest, NothingIsSentWithoutAConnection) {
  EXPECT_EQ(LNK_Command(0xF4), 0);
  LNK_OUT_STS(0xA7);
  EXPECT_TRUE(sim_.TraceLines().empty());
}

TEST_F(LnkDrvTest, OutStsWritesTheControllerCommandPort) {
  for (unsigned char command : {0xA7, 0xA8}) {
    ASSERT_NE(LNK_Open(), 0);
    LNK_OUT_STS(command);
    LNK_Close();
    char line[8];
    std::snprintf(line, sizeof line, "cc %02X", command);
    EXPECT_EQ(sim_.TraceLines().back(), line);
    EXPECT_EQ(sim_.Memory().mousePort, command == 0xA8);
  }
  EXPECT_EQ(sim_.TraceLines().size(), 2u);
}

TEST_F(LnkDrvTest, OpenFailsWithAReasonForABadLinkChoice) {
  struct Case {
    const char* variable;
    const char* value;
    const char* named;
  };
  for (const Case& c : {Case{"TQ780_LINK", "serial", "TQ780_LINK"},
                        Case{"TQ780_SIM_FAULTS", "fe@x", "TQ780_SIM_FAULTS"}}) {
    sim_.env.Set(c.variable, c.value);
    EXPECT_EQ(LNK_Open(), 0) << c.variable;
    EXPECT_NE(std::string(LNK_LastError()).find(c.named), std::string::npos) << LNK_LastError();
    EXPECT_EQ(LNK_Command(0xF4), 0);
    sim_.env.Unset(c.variable);
  }
  std::ofstream(state_) << "not json";
  EXPECT_EQ(LNK_Open(), 0);
  EXPECT_NE(std::string(LNK_LastError()).find(state_), std::string::npos) << LNK_LastError();
}

// Named as LNK_Open would find it, without opening or checking anything.
TEST_F(LnkDrvTest, TheLinkIsNamedWithoutBeingOpened) {
  struct Case {
    const char* link;  // TQ780_LINK; null: none
    const char* name;
    int real;
  };
  for (const Case& c : {Case{nullptr, "simulated keyboard", 0},
                        Case{"sim", "simulated keyboard", 0}, Case{"serio:serio7", "serio7", 1}}) {
    if (c.link) sim_.env.Set("TQ780_LINK", c.link);
    int real = -1;
    EXPECT_STREQ(LNK_LinkName(&real), c.name) << LNK_LastError();
    EXPECT_EQ(real, c.real) << c.name;
  }
  EXPECT_STREQ(LNK_LinkName(nullptr), "serio7");
  EXPECT_TRUE(sim_.TraceLines().empty());

  const std::string etc = ::testing::TempDir() + "lnkdrv_named_etc" + std::to_string(getpid());
  std::filesystem::create_directories(etc + "/tq780");
  std::ofstream(etc + "/tq780/tq780.toml") << "link = 5\n";
  sim_.env.Unset("TQ780_LINK");
  sim_.env.Set("TQ780_ETC", etc);
  EXPECT_STREQ(LNK_LinkName(nullptr), "");
  EXPECT_NE(std::string(LNK_LastError()).find(etc + "/tq780/tq780.toml:1"), std::string::npos)
      << LNK_LastError();
  std::filesystem::remove_all(etc);
}

TEST_F(LnkDrvTest, AConfigurationWithAnUnknownEntryOpensNothing) {
  const std::string etc = ::testing::TempDir() + "lnkdrv_etc" + std::to_string(getpid());
  std::filesystem::create_directories(etc + "/tq780");
  std::ofstream(etc + "/tq780/tq780.toml") << "Link = \"serio:serio0\"\n";
  sim_.env.Set("TQ780_ETC", etc);
  EXPECT_EQ(LNK_Open(), 0);  // not the simulated keyboard in its place
  EXPECT_NE(std::string(LNK_LastError()).find(etc + "/tq780/tq780.toml:1: unknown key \"Link\""),
            std::string::npos)
      << LNK_LastError();
  EXPECT_TRUE(sim_.TraceLines().empty());
  std::filesystem::remove_all(etc);
}

// Through the C entry points on a fake kernel: the port is borrowed from LNK_Open to
// LNK_Close only, and a rate the keyboard accepted goes to its input device afterwards.
class LnkDrvSerio : public tq780::FakeKernel {
 protected:
  void SetUp() override {
    FakeKernel::SetUp();
    env_.Set("TQ780_LINK", "serio:serio0");
    env_.Set("TQ780_SYSFS", paths_.sysfs);
    env_.Set("TQ780_DEV", paths_.dev);
    env_.Set("TQ780_SERIO_READ_NS", std::to_string(kPatientRead.count()));
    std::filesystem::create_directories(root_ / "sys/bus/serio/devices/serio0/input/input4/event3");
    std::filesystem::create_directories(root_ / "dev/input");
    std::ofstream(root_ / "dev/input/event3").close();
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_, 0);
    ASSERT_GE(inotify_add_watch(inotify_, (root_ / "dev/input/event3").c_str(), IN_OPEN), 0);
  }
  void TearDown() override {
    LNK_Close();
    LNK_Unhold();
    close(inotify_);
    FakeKernel::TearDown();
  }
  // Whether the keyboard's input device was opened since the last call.
  bool InputDeviceOpened() {
    char buf[4096];
    bool opened = false;
    while (read(inotify_, buf, sizeof buf) > 0) opened = true;
    return opened;
  }
  int inotify_ = -1;
  tq780::test::ScopedEnv env_;
};

TEST_F(LnkDrvSerio, BorrowedForOneConnectionAndTheRateKept) {
  StartKeyboard();
  ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
  EXPECT_EQ(DriverControl(), "serio_raw");
  InputDeviceOpened();  // its rate is read before borrowing: a plain file has none
  EXPECT_NE(LNK_Command(0xF4), 0);
  LNK_Close();
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_FALSE(InputDeviceOpened());  // no rate to hand back

  ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
  InputDeviceOpened();
  EXPECT_NE(LNK_Command(0xF3), 0);
  EXPECT_NE(LNK_Command(0x2B), 0);
  LNK_Close();
  EXPECT_EQ(DriverControl(), "serio_rawatkbdserio_rawatkbd");
  EXPECT_TRUE(InputDeviceOpened());
}

TEST_F(LnkDrvSerio, APortThatIsNotAKeyboardsIsNeverOpened) {
  Bind("psmouse");
  EXPECT_EQ(LNK_Open(), 0);
  EXPECT_NE(std::string(LNK_LastError()).find("psmouse"), std::string::npos) << LNK_LastError();
  EXPECT_EQ(DriverControl(), "");
}

// A hold keeps the keyboard across the brackets: another program's lock waits also between
// them, and the brackets inside go through; after LNK_Unhold the keyboard is free again.
TEST_F(LnkDrvTest, AHoldKeepsTheKeyboardBetweenConnections) {
  using namespace std::chrono_literals;
  const std::string lockPath = tq780::StateLockPath(state_);
  tq780::KeyboardLock other;
  std::string error;
  ASSERT_NE(LNK_Hold(), 0) << LNK_LastError();
  EXPECT_EQ(LNK_Hold(), 0);  // holds do not nest
  for (int key = 1; key <= 2; ++key) {
    EXPECT_FALSE(other.Acquire(lockPath, "the keyboard", &error, 0ms)) << key;
    ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
    EXPECT_EQ(LNK_Open(), 0);  // brackets do not nest inside a hold either
    for (int b : {0xF1, 0xF7, 0x00, key + 7, 0xF4})
      EXPECT_NE(LNK_Command(static_cast<unsigned char>(b)), 0);
    LNK_Close();
    EXPECT_EQ(LNK_Command(0xF1), 0);  // between the brackets nothing is sent
  }
  EXPECT_FALSE(other.Acquire(lockPath, "the keyboard", &error, 0ms));
  EXPECT_NE(error.find("in use by"), std::string::npos) << error;
  LNK_Unhold();
  EXPECT_TRUE(other.Acquire(lockPath, "the keyboard", &error, 0ms)) << error;
  // Held by another, the hold is refused with the reason.
  EXPECT_EQ(LNK_Hold(), 0);
  EXPECT_NE(std::string(LNK_LastError()).find("in use by"), std::string::npos);
  other.Release();
  EXPECT_EQ(sim_.TraceLines().size(), 20u);
}

// The keyboard held by another program is named once: the simulated keyboard's reason names
// the link already.
TEST_F(LnkDrvTest, AKeyboardInUseIsNamedOnce) {
  using namespace std::chrono_literals;
  tq780::KeyboardLock other;
  std::string error;
  ASSERT_TRUE(other.Acquire(tq780::StateLockPath(state_), "the keyboard", &error, 0ms)) << error;
  EXPECT_EQ(LNK_Open(), 0);
  const std::string said = LNK_LastError();
  EXPECT_EQ(said.rfind("the simulated keyboard " + state_ + " is in use by", 0), 0u) << said;
  EXPECT_EQ(sim_.TraceLines().size(), 0u);
}

}  // namespace

// Held, the connections of one transfer borrow the port once; the rate rule still holds for
// each of them.
TEST_F(LnkDrvSerio, HeldConnectionsBorrowThePortOnce) {
  StartKeyboard();
  ASSERT_NE(LNK_Hold(), 0) << LNK_LastError();
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
    EXPECT_NE(LNK_Command(0xF4), 0);
    LNK_Close();
  }
  EXPECT_EQ(DriverControl(), "serio_raw");
  ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
  EXPECT_EQ(LNK_Open(), 0);  // connections still do not nest
  LNK_Close();
  LNK_Unhold();
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  StopKeyboard();
  EXPECT_EQ(received(), Bytes(3, 0xF4));
}
