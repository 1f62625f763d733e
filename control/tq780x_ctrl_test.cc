// The control's calls of the port driver, recorded: which calls, in which order, and how
// a transfer reacts to refused bytes.
#include "control/tq780x_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/given.h"
#include "keyboard/ledger.h"

namespace tq780::control {
namespace {

using ::testing::ElementsAre;

class RecordingDriver : public PortDriver {
 public:
  int InstallDriver() override { return 1; }
  int Open() override {
    calls.push_back("open");
    return openOk ? 1 : 0;
  }
  int Command(unsigned char b) override {
    ++commands;
    sent.push_back(b);
    const bool ok = accept(commands, b);
    if (!ok) ++refused;
    char text[16];
    std::snprintf(text, sizeof text, "cmd %02X", b);
    calls.push_back(text);
    return ok ? 1 : 0;
  }
  void OutSts(unsigned char b) override {
    char text[16];
    std::snprintf(text, sizeof text, "out %02X", b);
    calls.push_back(text);
  }
  void Close() override { calls.push_back("close"); }
  std::string LedgerLink() override { return ledgerLink; }

  bool openOk = true;
  std::string ledgerLink;  // empty: no ledger
  // Command number (from 1 over the driver's life) and byte -> accepted.
  std::function<bool(long, unsigned char)> accept = [](long, unsigned char) { return true; };
  std::vector<std::string> calls;
  std::vector<unsigned char> sent;
  long commands = 0;
  long refused = 0;
};

class ControlTest : public ::testing::Test {
 protected:
  // Key 5 holds 1C F0 1C: a buffer of 20 bytes.
  void FillKey5() {
    ctrl.SetKey(5);
    for (std::int16_t c : {0x1C, 0xF0, 0x1C}) ctrl.AddKeyCode(c);
  }
  RecordingDriver driver;
  CTQ780XCtrl ctrl{driver};
};

TEST_F(ControlTest, ProgramOutsideTheKeyRangeOpensNoConnection) {
  for (std::int16_t key : {85, -1, 100, -32768, 32767}) {
    EXPECT_FALSE(ctrl.Program(key)) << key;
  }
  EXPECT_TRUE(driver.calls.empty());
}

// A Program goes into the ledger with its verdict, but not when the port could not be had:
// then nothing was sent.
TEST_F(ControlTest, AProgramGoesIntoTheLedgerUnlessThePortCouldNotBeHad) {
  const std::string folder = ::testing::TempDir() + "tq780_ctrl_ledger_" + std::to_string(getpid());
  ::setenv("STATE_DIRECTORY", folder.c_str(), 1);
  driver.ledgerLink = "sim";
  FillKey5();
  driver.openOk = false;
  EXPECT_FALSE(ctrl.Program(5));
  driver.openOk = true;
  EXPECT_TRUE(ctrl.Program(5));
  driver.accept = [](long, unsigned char) { return false; };
  EXPECT_FALSE(ctrl.Program(5));
  const keyboard::LedgerRead read = keyboard::Ledger(folder).Read();
  ::unsetenv("STATE_DIRECTORY");
  std::filesystem::remove_all(folder);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0].verdict, "ok");
  EXPECT_EQ(read.entries[0].keys, std::vector<int>{5});
  EXPECT_EQ(read.entries[0].sha256,
            keyboard::Sha256Hex(keyboard::GivenText({}, {{5, {0x1C, 0xF0, 0x1C}}})));
  EXPECT_FALSE(read.entries[1].ok());
}

using Sent = std::vector<unsigned char>;

Sent Ends(std::size_t n) { return Sent(n, 0xF4); }

Sent Join(std::initializer_list<Sent> parts) {
  Sent out;
  for (const Sent& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Key 5's 20 bytes.
const Sent kKey5 = {0xF1, 0x1C, 0x00, 0x0C, 0xF4, 0xF1, 0xF0, 0x01, 0x0C, 0xF4,
                    0xF1, 0x1C, 0x02, 0x0C, 0xF4, 0xF1, 0xF7, 0x03, 0x0C, 0xF4};

// After a refusal seven accepted frame ends close the frame the keyboard may still hold,
// then the buffer starts again; a refused frame end is sent again and the ones accepted
// before it still count. Without refusals the buffer alone goes out.
TEST_F(ControlTest, ARefusalClosesTheOpenFrameBeforeTheBufferStartsAgain) {
  struct Case {
    const char* what;
    std::function<bool(long, unsigned char)> accept;
    Sent sent;
  };
  const Sent head(kKey5.begin(), kKey5.begin() + 3);
  const Case cases[] = {
      {"no refusal", [](long, unsigned char) { return true; }, kKey5},
      {"third byte refused", [](long n, unsigned char) { return n != 3; },
       Join({head, Ends(7), kKey5})},
      {"first byte refused", [](long n, unsigned char) { return n != 1; },
       Join({{0xF1}, Ends(7), kKey5})},
      {"last byte refused", [](long n, unsigned char) { return n != 20; },
       Join({kKey5, Ends(7), kKey5})},
      {"third byte and two frame ends refused",
       [](long n, unsigned char) { return n != 3 && n != 5 && n != 6; },
       Join({head, Ends(9), kKey5})},
  };
  for (const Case& c : cases) {
    RecordingDriver d;
    d.accept = c.accept;
    CTQ780XCtrl control{d};
    control.SetKey(5);
    for (std::int16_t code : {0x1C, 0xF0, 0x1C}) control.AddKeyCode(code);
    EXPECT_TRUE(control.Program(5)) << c.what;
    EXPECT_EQ(d.sent, c.sent) << c.what;
    EXPECT_EQ(d.calls.front(), "open") << c.what;
    EXPECT_EQ(d.calls.back(), "close") << c.what;
  }
}

TEST_F(ControlTest, SixteenRefusalsInARowEndTheTransfer) {
  driver.accept = [](long, unsigned char) { return false; };
  EXPECT_FALSE(ctrl.Program(0));
  EXPECT_EQ(driver.refused, 16);
  EXPECT_EQ(driver.commands, 16);
  EXPECT_EQ(driver.sent, Join({{0xF1}, Ends(15)}));
  ASSERT_EQ(driver.calls.size(), 18u);
  EXPECT_EQ(driver.calls.front(), "open");
  EXPECT_EQ(driver.calls.back(), "close");
}

// A byte that is refused every time, late in the buffer: each accepted byte clears the
// count of refusals in a row, so only the bound on refusals in all ends the transfer.
TEST_F(ControlTest, AByteRefusedEveryTimeEndsAfterTheBoundOnAllRefusals) {
  FillKey5();
  driver.accept = [](long n, unsigned char) { return n % 20 != 0; };  // every 20th call
  EXPECT_FALSE(ctrl.Program(5));
  EXPECT_EQ(driver.refused, CTQ780XCtrl::kMaxRefusals);
  EXPECT_EQ(driver.commands, 20L * CTQ780XCtrl::kMaxRefusals);
  EXPECT_EQ(driver.calls.back(), "close");
}

TEST_F(ControlTest, OneRefusalFewerThanTheBoundStillGoesThrough) {
  FillKey5();
  const long lastRefused = 20L * (CTQ780XCtrl::kMaxRefusals - 1);
  driver.accept = [=](long n, unsigned char) { return n > lastRefused || n % 20 != 0; };
  EXPECT_TRUE(ctrl.Program(5));
  EXPECT_EQ(driver.refused, CTQ780XCtrl::kMaxRefusals - 1);
}

TEST_F(ControlTest, WithoutThePortEveryDeviceMemberStopsAfterOpen) {
  driver.openOk = false;
  EXPECT_FALSE(ctrl.Program(0));
  EXPECT_FALSE(ctrl.Program(1));
  EXPECT_FALSE(ctrl.SendCodePack(1, 2, 3));
  EXPECT_FALSE(ctrl.SetSpeed(1, 11));
  EXPECT_FALSE(ctrl.DirectIOCtrl(0xFF));
  ctrl.MouseEnable(true);
  // A setting that did not go through says so.
  EXPECT_FALSE(ctrl.SetBuzzer(true));
  EXPECT_FALSE(ctrl.SetDelayTime(5));
  ctrl.SetMSRCountry(0x10);
  EXPECT_EQ(driver.calls, std::vector<std::string>(9, "open"));
  // The properties keep what was written; ScanCodeEnable turns to the opposite.
  EXPECT_TRUE(ctrl.GetBuzzer());
  EXPECT_EQ(ctrl.GetDelayTime(), 5);
  ctrl.SetScanCodeEnable(true);
  EXPECT_FALSE(ctrl.GetScanCodeEnable());
  ctrl.SetScanCodeEnable(false);
  EXPECT_TRUE(ctrl.GetScanCodeEnable());
}

TEST_F(ControlTest, DirectIOCtrlSendsTheLowByteOnceWithoutRetry) {
  EXPECT_TRUE(ctrl.DirectIOCtrl(0x1FF));
  EXPECT_THAT(driver.calls, ElementsAre("open", "cmd FF", "close"));
  driver.calls.clear();
  driver.accept = [](long, unsigned char) { return false; };
  EXPECT_FALSE(ctrl.DirectIOCtrl(0x1FF));
  EXPECT_THAT(driver.calls, ElementsAre("open", "cmd FF", "close"));
}

TEST_F(ControlTest, MouseEnableWritesOnlyTheControllerCommand) {
  ctrl.MouseEnable(true);
  EXPECT_THAT(driver.calls, ElementsAre("open", "out A8", "close"));
  driver.calls.clear();
  ctrl.MouseEnable(false);
  EXPECT_THAT(driver.calls, ElementsAre("open", "out A7", "close"));
}

TEST_F(ControlTest, AnEmptyBufferOpensAndClosesAndSucceeds) {
  EXPECT_TRUE(ctrl.SendBytes(nullptr, 0));
  EXPECT_THAT(driver.calls, ElementsAre("open", "close"));
}

TEST_F(ControlTest, BuildKeyPacketsAppendsOnePacketPerCodeAndTheEndMarker) {
  Bytes buffer{0xAA};
  EXPECT_EQ(ctrl.BuildKeyPackets(83, buffer), 5);
  EXPECT_THAT(buffer, ElementsAre(0xAA, 0xF1, 0xF7, 0x00, 91, 0xF4));
  FillKey5();
  EXPECT_EQ(ctrl.BuildKeyPackets(4, buffer), 20);
  EXPECT_EQ(buffer.size(), 26u);
  EXPECT_EQ(ctrl.BuildKeyPackets(84, buffer), 0);
  EXPECT_EQ(ctrl.BuildKeyPackets(-1, buffer), 0);
}

}  // namespace
}  // namespace tq780::control
