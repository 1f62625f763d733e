#include "keyboard/operations.h"

#include <gtest/gtest.h>

#include <array>

#include "keyboard/scripted_port.h"

namespace tq780::keyboard {
namespace {

using ByteList = std::vector<std::uint8_t>;

// Never answers `byte` after `after` bytes were written; acknowledges everything else.
ScriptedPort::Answer Silent(std::uint8_t byte, int after = 0) {
  // Attempts count from 0 and include retries, so once the byte goes silent it stays so through
  // its resends.
  return [=](int attempt, std::uint8_t b) {
    return b == byte && attempt >= after ? std::nullopt : std::optional<std::uint8_t>(0xFA);
  };
}

// Members are built in the order declared, so the port must come before the link that uses it, and
// the link before the session.
struct Link {
  explicit Link(ScriptedPort::Answer answer = {}) : port(std::move(answer)) {}
  ScriptedPort port;
  ByteLink link{port};
  Session session{link};
};

TEST(Operations, OnMeansZero) {
  EXPECT_EQ(OnOffValue(true), 0);
  EXPECT_EQ(OnOffValue(false), 1);
}

TEST(Operations, SettingAndResetAreOneFrameEach) {
  Link l;
  EXPECT_TRUE(SendSetting(l.session, kSettingBuzzer, OnOffValue(false)).ok());
  EXPECT_TRUE(SendReset(l.session).ok());
  EXPECT_EQ(l.port.written, (ByteList{0xF1, 0x01, 0x02, 0x00, 0xF4, 0xFF}));
  EXPECT_EQ(l.port.opened, 2);  // each its own unit
}

TEST(Operations, KeyboardTypeStopsAfterTheFirstFailedFrame) {
  std::array<std::int16_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
  const std::vector<Bytes> frames = KeyboardTypeFrames(kTypeGr, table);
  ASSERT_EQ(frames.size(), 129u);
  EXPECT_EQ(frames[0], MakeSettingPacket(kSettingKeyboardType, kTypeGr));
  // Each table entry holds its own index, so character 0x41 must carry 0x82 and 0x83; its frame is
  // at 0x42 because the type packet is frame 0.
  EXPECT_EQ(frames[0x42], MakeCharacterPairFrame(0x41, 0x82, 0x83));

  // Character 2's frame, F1 04 04 04 05 05 04 F4, holds the first 05 after the type packet.
  Link l([](int attempt, std::uint8_t b) {
    return attempt >= 5 && b == 0x05 ? std::nullopt : std::optional<std::uint8_t>(0xFA);
  });
  std::vector<int> shown;
  const TypeVerdict v =
      SendKeyboardType(l.session, kTypeGr, table, [&](int c) { shown.push_back(c); });
  EXPECT_FALSE(v.ok());
  EXPECT_FALSE(v.typeRefused);
  EXPECT_EQ(v.failedCharacter, 2);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(v.verdict.result, Result::kNoAnswer);
  EXPECT_EQ(v.verdict.byte, 0x05);
  // Counted from 0: 5 bytes of type packet, two 8-byte frames, then F1 04 04 04 put the first
  // failing 05 at 25.
  EXPECT_EQ(v.verdict.at, 5 + 8 + 8 + 4);
  // The type packet, two frames and the third in full, each of its 05s seven times.
  EXPECT_EQ(l.port.written.size(), 5u + 8u + 8u + 4u + 7u + 7u + 2u);
}

TEST(Operations, RefusedTypePacketIsToldAndStopsAfterTheFirstFrame) {
  std::array<std::int16_t, 256> table{};
  Link l(Silent(kTypeFr, 0));
  const TypeVerdict v = SendKeyboardType(l.session, kTypeFr, table);
  EXPECT_TRUE(v.typeRefused);
  // The failed type packet does not end the transfer by itself: character 0's frame is still sent,
  // and the check after it stops there.
  EXPECT_EQ(v.failedCharacter, 0);
}

TEST(Operations, DirectPacketsGoThroughTheTraceSender) {
  struct Traced : LinkObserver {
    void StatusAttempt(Attempt) override { ++status; }
    void TraceAttempt(std::int16_t) override { ++trace; }
    int status = 0, trace = 0;
  } seen;
  ScriptedPort port;
  ByteLink link(port, &seen);
  Session session(link);
  const Bytes bytes = MakeDirectSettingPacket(3, 0);
  EXPECT_TRUE(SendDirectPackets(session, bytes).ok());
  EXPECT_EQ(port.written, bytes);
  EXPECT_EQ(seen.trace, 5);
  EXPECT_EQ(seen.status, 0);
}

}  // namespace
}  // namespace tq780::keyboard
