/*
 * Compares the frame builders' output with byte sequences written out as hex text, one table row
 * per frame. Two further tests look at what single rows cannot show: how a full key ends under
 * each rule, and that the character frames together fill the whole table. HexString and Codes only
 * keep the expected and given values readable.
 */
#include "protocol/frames.h"

#include <gtest/gtest.h>

#include <string>

namespace tq780 {
namespace {

std::string HexString(const Bytes& b) {
  std::string s;
  // Two digits, a blank and the terminator fill the four bytes exactly.
  char buf[4];
  for (std::uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  // Drops the last blank; pop_back on an empty string is undefined, hence the test.
  if (!s.empty()) s.pop_back();
  return s;
}

struct FrameCase {
  const char* what;
  Bytes bytes;
  const char* expected;
};

// The braces pick the vector's range constructor, as pointers cannot become int16_t elements; each
// int is narrowed while it is copied.
std::vector<std::int16_t> Codes(std::initializer_list<int> c) { return {c.begin(), c.end()}; }

TEST(Frames, MatchTheirByteSequences) {
  const auto abc = Codes({0x1C, 0xF0, 0x1C});
  // Some rows worked out: key 84 is on page 84 + 7 = 0x5B. The sum 200 + 100 + 10 = 310 = 0x136 is
  // sent as 36. Typematic 5, 40 keeps delay 1 and repeat 8, so 0x20 + 0x08 = 28.
  const FrameCase cases[] = {
      {"buzzer on", MakeSettingPacket(kSettingBuzzer, 0), "F1 00 02 00 F4"},
      {"buzzer off", MakeSettingPacket(kSettingBuzzer, 1), "F1 01 02 00 F4"},
      {"German type", MakeSettingPacket(kSettingKeyboardType, kTypeGr), "F1 10 01 00 F4"},
      {"delay -1 as its low byte", MakeSettingPacket(kSettingDelay, -1), "F1 FF 03 00 F4"},
      {"console key 1, 1C F0 1C", MakeKeyCodePackets(1, abc, 3, EndRule::kConsole),
       "F1 1C 00 08 F4 F1 F0 01 08 F4 F1 1C 02 08 F4 F1 F7 03 08 F4"},
      {"console key 84", MakeKeyCodePackets(84, abc, 3, EndRule::kConsole),
       "F1 1C 00 5B F4 F1 F0 01 5B F4 F1 1C 02 5B F4 F1 F7 03 5B F4"},
      {"control key 5", MakeKeyCodePackets(5, abc, 3, EndRule::kControl),
       "F1 1C 00 0C F4 F1 F0 01 0C F4 F1 1C 02 0C F4 F1 F7 03 0C F4"},
      {"empty key", MakeKeyCodePackets(3, {}, 0, EndRule::kConsole), "F1 F7 00 0A F4"},
      {"control cell 0x1E0 sent as E0", MakeKeyCodePackets(1, Codes({0x1E0}), 1, EndRule::kControl),
       "F1 E0 00 08 F4 F1 F7 01 08 F4"},
      {"character A", MakeCharacterPairFrame(0x41, 1, 0x1C), "F1 01 02 06 1C 03 06 F4"},
      {"character 0", MakeCharacterPairFrame(0, 5, 6), "F1 05 00 04 06 01 04 F4"},
      {"character 7F", MakeCharacterPairFrame(0x7F, 2, 3), "F1 02 3E 07 03 3F 07 F4"},
      {"scan-code enable", MakeChecksumCommandFrame(1, 7, 0), "F1 01 07 00 08 F4"},
      {"scan-code disable", MakeChecksumCommandFrame(0, 7, 0), "F1 00 07 00 07 F4"},
      {"checksum wraps", MakeChecksumCommandFrame(200, 100, 10), "F1 C8 64 0A 36 F4"},
      {"typematic 1, 11", MakeTypematicCommand(1, 11), "F3 2B"},
      {"typematic 5, 40", MakeTypematicCommand(5, 40), "F3 28"},
      {"direct key", MakeDirectKeyPacket(83, 0x60), "F1 53 80 60 F4"},
      {"direct setting 0", MakeDirectSettingPacket(0, 0), "F1 80 80 00 F4"},
      {"direct keyboard type", MakeDirectSettingPacket(1, 0), "F1 81 80 00 F4"},
      {"direct character", MakeDirectCharacterPacket(0x41, 1, 0x1C), "F1 01 41 1C F4"},
  };
  for (const FrameCase& c : cases) EXPECT_EQ(HexString(c.bytes), c.expected) << c.what;
}

TEST(Frames, FullKeyEndRules) {
  // Code j + 1 stands at position j, so a packet shows which code it took: the last console packet
  // holds 0x40 at position 0x3F.
  std::vector<std::int16_t> codes(70);
  for (int i = 0; i < 70; ++i)
    codes[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);

  const Bytes console = MakeKeyCodePackets(2, codes, 64, EndRule::kConsole);
  ASSERT_EQ(console.size(), 64u * 5);
  EXPECT_EQ(HexString(Bytes(console.end() - 5, console.end())), "F1 40 3F 09 F4");

  // Here a 65th packet follows, with the end marker at index 0x40.
  const Bytes control = MakeKeyCodePackets(2, codes, 64, EndRule::kControl);
  ASSERT_EQ(control.size(), 65u * 5);
  EXPECT_EQ(HexString(Bytes(control.end() - 5, control.end())), "F1 F7 40 09 F4");

  // A console count above 64 is sent as 64 codes; the caller keeps the cut in its key map.
  const Bytes over = MakeKeyCodePackets(2, codes, 70, EndRule::kConsole);
  EXPECT_EQ(over, console);
  EXPECT_EQ(KeyCodePacketCount(70, EndRule::kConsole), 64);
  // Same number as for 70, but here the 64th packet is the end marker.
  EXPECT_EQ(KeyCodePacketCount(63, EndRule::kConsole), 64);
  EXPECT_EQ(KeyCodePacketCount(0, EndRule::kControl), 1);
}

TEST(Frames, PairFramesCoverTheTableInOrder) {
  // 128 frames write positions 0..255 exactly once, page 4 + x div 64, index x mod 64.
  std::vector<int> seen(256, 0);
  for (int c = 0; c < 128; ++c) {
    const Bytes f = MakeCharacterPairFrame(c, 0, 0);
    ASSERT_EQ(f.size(), 8u);
    // Turns page and index back into a position: character 127 has its attribute at 0x3E + 64 * (7
    // - 4) = 254 and its code at 255.
    seen[static_cast<std::size_t>(f[2] + 64 * (f[3] - 4))]++;
    seen[static_cast<std::size_t>(f[5] + 64 * (f[6] - 4))]++;
  }
  for (int x = 0; x < 256; ++x) EXPECT_EQ(seen[static_cast<std::size_t>(x)], 1) << x;
}

}  // namespace
}  // namespace tq780
