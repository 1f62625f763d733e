#include "keyboard/download.h"

#include <gtest/gtest.h>

#include "keyboard/restart_transport.h"
#include "keyboard/restarts.h"
#include "keyboard/scripted_port.h"
#include "keyboard/session_transport.h"

namespace tq780::keyboard {
namespace {

using ByteList = std::vector<std::uint8_t>;
constexpr std::optional<std::uint8_t> kAckReply = 0xFA;

struct Link {
  explicit Link(ScriptedPort::Answer answer = {}) : port(std::move(answer)) {}
  ScriptedPort port;
  ByteLink link{port};
  Session session{link};
  SessionTransport transport{session};
};

// One code per key: 0x50 + the key number (no byte of the settings or the table).
Bytes OneCodeKey(int key) {
  const std::int16_t codes[] = {static_cast<std::int16_t>(0x50 + key)};
  return MakeKeyCodePackets(key, codes, 1, EndRule::kControl);
}

DownloadPlan LayoutPlan() {
  DownloadPlan plan;
  plan.settings = {{"buzzer", kSettingBuzzer, 1}, {"delay", kSettingDelay, 9}};
  plan.type = TypeStep{"german", kTypeGr, {}};
  plan.beforeKeys = {kMousePortOff};
  plan.afterKeys = {kMousePortOn};
  plan.keys = {1, 2, 3};
  plan.packets = OneCodeKey;
  return plan;
}

// Never answers the byte `byte`; acknowledges everything else.
ScriptedPort::Answer Silent(std::uint8_t byte) {
  return [=](int, std::uint8_t b) { return b == byte ? std::nullopt : kAckReply; };
}

TEST(Download, WholePlanIsOneBorrowAndTheVerdictSaysWhatWasStored) {
  Link l(Silent(0x52));  // key 2's code
  std::vector<int> before;
  DownloadHooks hooks;
  hooks.beforeKey = [&](std::size_t n, int key) {
    EXPECT_EQ(n, before.size() + 1);
    before.push_back(key);
  };
  const DownloadVerdict v = SendDownload(l.transport, LayoutPlan(), hooks);
  EXPECT_FALSE(v.ok());
  EXPECT_EQ(v.settingsSent, 2u);
  EXPECT_TRUE(v.typeSent);
  EXPECT_EQ(v.keysSent, 1u);
  EXPECT_EQ(v.failedKey, 2);
  EXPECT_EQ(v.verdict.at, 1);  // counted in the key's own packets
  EXPECT_EQ(before, (std::vector<int>{1, 2}));
  EXPECT_EQ(l.port.opened, 1);  // settings, type and keys under one borrow
  EXPECT_EQ(l.port.closed, 1);
  // The mouse port comes back on after a failed key; key 3 is not sent.
  EXPECT_EQ(l.port.commands, (ByteList{kMousePortOff, kMousePortOn}));
  const std::size_t expected = 5 + 5 + (5 + 128 * 8) + 10 + (10 + 6);  // 0x12 seven times
  EXPECT_EQ(l.port.written.size(), expected);
}

TEST(Download, PortThatCannotBeBorrowedHearsNothing) {
  Link l;
  l.port.refuseOpen = true;
  const DownloadVerdict v = SendDownload(l.transport, LayoutPlan());
  EXPECT_EQ(v.verdict.result, Result::kPortError);
  EXPECT_EQ(v.verdict.portError, "the port is busy");
  EXPECT_EQ(v.settingsSent, 0u);
  EXPECT_TRUE(l.port.written.empty());
  EXPECT_TRUE(l.port.commands.empty());
}

TEST(Download, StopBetweenUnitsLeavesNoKeyHalfWritten) {
  Link l;
  bool stop = false;
  l.session.EndEarly([&] { return stop; });
  DownloadHooks hooks;
  hooks.beforeKey = [&](std::size_t, int) { stop = true; };  // asked for during key 1
  const DownloadVerdict v = SendDownload(l.transport, LayoutPlan(), hooks);
  EXPECT_TRUE(v.stopped);
  EXPECT_EQ(v.keysSent, 1u);
  EXPECT_EQ(v.failedKey, 2);
  EXPECT_EQ(v.verdict.result, Result::kStopped);
  EXPECT_EQ(l.port.commands, (ByteList{kMousePortOff, kMousePortOn}));
  EXPECT_EQ(l.port.written.size(), 5u + 5u + (5 + 128 * 8) + 10u);  // key 1 whole
}

// The keyboard restarts (AA) at the attempts listed; each frame hit is sent again whole.
TEST(Download, KeyboardRestartResendsTheFrameFromItsStartAndIsBounded) {
  const Bytes key1 = OneCodeKey(1);  // F1 51 00 08 F4  F1 F7 01 08 F4
  const struct {
    const char* what;
    std::vector<int> restarts;
    bool ok;
    ByteList written;
  } cases[] = {
      {"in the middle of the second packet",
       {7},
       true,
       {0xF1, 0x51, 0x00, 0x08, 0xF4, 0xF1, 0xF7, 0x01, 0xF1, 0xF7, 0x01, 0x08, 0xF4}},
      {"at the frame's first byte",
       {0},
       true,
       {0xF1, 0xF1, 0x51, 0x00, 0x08, 0xF4, 0xF1, 0xF7, 0x01, 0x08, 0xF4}},
      {"at its last byte, three times", {4, 9, 14}, true, {0xF1, 0x51, 0x00, 0x08, 0xF4, 0xF1, 0x51,
                                                           0x00, 0x08, 0xF4, 0xF1, 0x51, 0x00, 0x08,
                                                           0xF4, 0xF1, 0x51, 0x00, 0x08, 0xF4, 0xF1,
                                                           0xF7, 0x01, 0x08, 0xF4}},
      {"four times in one frame",
       {1, 3, 5, 7},
       false,
       {0xF1, 0x51, 0xF1, 0x51, 0xF1, 0x51, 0xF1, 0x51, 0xF1, 0xF7, 0x01, 0x08, 0xF4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Link l([&](int attempt, std::uint8_t) {
      for (const int r : c.restarts)
        if (r == attempt) return std::optional<std::uint8_t>(kSelfTestPassed);
      return kAckReply;
    });
    DownloadPlan plan;
    plan.keys = {1};
    plan.packets = OneCodeKey;
    const DownloadVerdict v = SendDownload(l.transport, plan);
    EXPECT_EQ(v.ok(), c.ok);
    EXPECT_EQ(l.port.written, c.written);
    if (!c.ok) {
      EXPECT_EQ(v.verdict.result, Result::kRestarted);
      EXPECT_EQ(v.failedKey, 1);
      EXPECT_EQ(v.verdict.at, 1);  // the byte that drew the last AA
      EXPECT_EQ(v.verdict.byte, 0x51);
      EXPECT_EQ(v.keysSent, 0u);
    }
  }
}

// The reset command is answered FA, then AA: its own AA is no restart. An AA in place of its
// FA is a refusal like any other, and the byte is sent again.
TEST(Download, ResetCommandsOwnSelfTestCodeIsNoRestart) {
  Link l([](int attempt, std::uint8_t) {
    return attempt == 0 ? std::optional<std::uint8_t>(kSelfTestPassed) : kAckReply;
  });
  EXPECT_TRUE(SendReset(l.session).ok());
  EXPECT_EQ(l.port.written, (ByteList{0xFF, 0xFF}));
}

// The control's rule over a port driver: all keys in one buffer on one connection, a restart
// of the keyboard starting the buffer again after frame ends.
struct RecordingPort : CommandPort {
  bool Open(std::string*) override {
    ++opened;
    return true;
  }
  bool Command(std::uint8_t b) override {
    written.push_back(b);
    return written.size() != restartAt;
  }
  void ControllerCommand(std::uint8_t c) override { commands.push_back(c); }
  void Close() override {}
  ByteList written, commands;
  std::size_t restartAt = 0;  // the attempt (from 1) refused, 0 for none
  int opened = 0;
};

TEST(Download, RestartRuleSendsTheControlsProgramAsOneBuffer) {
  RecordingPort port;
  port.restartAt = 7;
  RestartTransport transport(port);
  DownloadPlan plan;
  plan.keys = {1, 2};
  plan.packets = OneCodeKey;
  plan.keysInOneUnit = true;
  const DownloadVerdict v = SendDownload(transport, plan);
  EXPECT_TRUE(v.ok());
  EXPECT_EQ(port.opened, 1);
  ByteList expected = OneCodeKey(1);
  expected.resize(7);  // up to the refused byte
  expected.insert(expected.end(), kResyncEnds, kResyncByte);
  for (const int key : {1, 2}) {
    const Bytes p = OneCodeKey(key);
    expected.insert(expected.end(), p.begin(), p.end());
  }
  EXPECT_EQ(port.written, expected);
}

}  // namespace
}  // namespace tq780::keyboard
