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

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LnkDrvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = ::testing::TempDir() + "lnkdrv_state" + std::to_string(getpid()) + ".json";
    trace_ = ::testing::TempDir() + "lnkdrv_trace" + std::to_string(getpid()) + ".txt";
    std::remove(state_.c_str());
    std::remove(trace_.c_str());
    setenv("TQ780_SIM_STATE", state_.c_str(), 1);
    setenv("TQ780_SIM_TRACE", trace_.c_str(), 1);
    unsetenv("TQ780_LINK");
    unsetenv("TQ780_SIM_FAULTS");
    unsetenv("TQ780_TRACE");
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    setenv("TQ780_ETC", "/nonexistent", 1);
  }
  void TearDown() override {
    LNK_Close();
    LNK_Unhold();
    unsetenv("TQ780_SIM_STATE");
    unsetenv("TQ780_SIM_TRACE");
    unsetenv("TQ780_SIM_FAULTS");
    unsetenv("TQ780_LINK");
    std::remove(state_.c_str());
    std::remove(trace_.c_str());
  }
  std::string state_, trace_;
};

TEST_F(LnkDrvTest, AcceptedBytesReachTheSimulatedKeyboardAndItsStateFile) {
  EXPECT_NE(InstallDriver(), 0);
  ASSERT_NE(LNK_Open(), 0) << LNK_LastError();
  for (unsigned char b : {0xF1, 0x01, 0x02, 0x00, 0xF4}) EXPECT_NE(LNK_Command(b), 0);
  LNK_Close();
  EXPECT_EQ(ReadLines(trace_),
            (std::vector<std::string>{"tx F1", "rx FA", "tx 01", "rx FA", "tx 02", "rx FA", "tx 00",
                                      "rx FA", "tx F4", "rx FA"}));
  std::string error;
  auto memory = tq780::sim::LoadMemory(state_, &error);
  ASSERT_TRUE(memory) << error;
  EXPECT_EQ(memory->settings.at(2), 1);  // buzzer off
}

TEST_F(LnkDrvTest, CommandIsTrueOnlyForTheAcknowledgeCode) {
  setenv("TQ780_SIM_FAULTS", "fe@2,mute@3", 1);
  ASSERT_NE(LNK_Open(), 0);
  EXPECT_NE(LNK_Command(0xF4), 0);
  EXPECT_EQ(LNK_Command(0xF4), 0);  // answered FE
  EXPECT_EQ(LNK_Command(0xF4), 0);  // no answer
  EXPECT_EQ(LNK_Command(0xAB), 0);  // answered FE: not a command the keyboard knows
  LNK_Close();
}

TEST_F(LnkDrvTest, AnUnansweredFaIsNotAccepted) {
  setenv("TQ780_SIM_FAULTS", "mute@1", 1);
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
  EXPECT_EQ(ReadLines(trace_).at(2), "rx AA");  // it came, and the system's handler took it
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
  EXPECT_TRUE(ReadLines(trace_).empty());
}

TEST_F(LnkDrvTest, OutStsWritesTheControllerCommandPort) {
  std::string error;
  for (unsigned char command : {0xA7, 0xA8}) {
    ASSERT_NE(LNK_Open(), 0);
    LNK_OUT_STS(command);
    LNK_Close();
    char line[8];
    std::snprintf(line, sizeof line, "cc %02X", command);
    EXPECT_EQ(ReadLines(trace_).back(), line);
    auto memory = tq780::sim::LoadMemory(state_, &error);
    ASSERT_TRUE(memory) << error;
    EXPECT_EQ(memory->mousePort, command == 0xA8);
  }
  EXPECT_EQ(ReadLines(trace_).size(), 2u);
}

TEST_F(LnkDrvTest, OpenFailsWithAReasonForABadLinkChoice) {
  struct Case {
    const char* variable;
    const char* value;
    const char* named;
  };
  for (const Case& c : {Case{"TQ780_LINK", "serial", "TQ780_LINK"},
                        Case{"TQ780_SIM_FAULTS", "fe@x", "TQ780_SIM_FAULTS"}}) {
    setenv(c.variable, c.value, 1);
    EXPECT_EQ(LNK_Open(), 0) << c.variable;
    EXPECT_NE(std::string(LNK_LastError()).find(c.named), std::string::npos) << LNK_LastError();
    EXPECT_EQ(LNK_Command(0xF4), 0);
    unsetenv(c.variable);
  }
  std::ofstream(state_) << "not json";
  EXPECT_EQ(LNK_Open(), 0);
  EXPECT_NE(std::string(LNK_LastError()).find(state_), std::string::npos) << LNK_LastError();
}

TEST_F(LnkDrvTest, AConfigurationWithAnUnknownEntryOpensNothing) {
  const std::string etc = ::testing::TempDir() + "lnkdrv_etc" + std::to_string(getpid());
  std::filesystem::create_directories(etc + "/tq780");
  std::ofstream(etc + "/tq780/tq780.toml") << "Link = \"serio:serio0\"\n";
  setenv("TQ780_ETC", etc.c_str(), 1);
  EXPECT_EQ(LNK_Open(), 0);  // not the simulated keyboard in its place
  EXPECT_NE(std::string(LNK_LastError()).find(etc + "/tq780/tq780.toml:1: unknown key \"Link\""),
            std::string::npos)
      << LNK_LastError();
  EXPECT_TRUE(ReadLines(trace_).empty());
  setenv("TQ780_ETC", "/nonexistent", 1);
  std::filesystem::remove_all(etc);
}

// Through the C entry points on a fake kernel: the port is borrowed from LNK_Open to
// LNK_Close only, and a rate the keyboard accepted goes to its input device afterwards.
class LnkDrvSerio : public tq780::FakeKernel {
 protected:
  void SetUp() override {
    FakeKernel::SetUp();
    setenv("TQ780_LINK", "serio:serio0", 1);
    setenv("TQ780_SYSFS", paths_.sysfs.c_str(), 1);
    setenv("TQ780_DEV", paths_.dev.c_str(), 1);
    setenv("TQ780_SERIO_READ_NS", std::to_string(kPatientRead.count()).c_str(), 1);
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
    for (const char* v : {"TQ780_LINK", "TQ780_SYSFS", "TQ780_DEV", "TQ780_SERIO_READ_NS"})
      unsetenv(v);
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
  EXPECT_EQ(ReadLines(trace_).size(), 20u);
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
