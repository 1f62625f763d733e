// Frames sent to the keyboard: settings, key-code strings, the character table and the
// plain commands. Plain functions over byte vectors; every value is sent as its low 8 bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tq780 {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kFrameStart = 0xF1;
inline constexpr std::uint8_t kFrameEnd = 0xF4;
inline constexpr std::uint8_t kEndMarker = 0xF7;
inline constexpr std::uint8_t kAck = 0xFA;
inline constexpr std::uint8_t kResend = 0xFE;
// The keyboard's self-test passed code, which it sends when it has (re)started.
inline constexpr std::uint8_t kSelfTestPassed = 0xAA;
inline constexpr int kMaxCodes = 64;
inline constexpr int kKeyCount = 84;

// Setting ids of page 0.
enum SettingId : int {
  kSettingKeyboardType = 1,
  kSettingBuzzer = 2,
  kSettingDelay = 3,
  kSettingSentinels = 4,
  kSettingCarriageReturn = 5,
  kSettingScanCodeEnable = 7,
};

// Keyboard type numbers (setting 1).
enum KeyboardType : int {
  kTypeUs = 0,
  kTypeUk = 1,
  kTypeIt = 2,
  kTypeSp = 3,
  kTypeGr = 0x10,
  kTypeFr = 0x11,
};

// Console: a count above 64 is cut to 64 and a full key gets no end marker.
// Control: always count + 1 packets, the end marker last (index 64 for a full key).
enum class EndRule { kConsole, kControl };

// F1, value, setting id, 00, F4.
Bytes MakeSettingPacket(int settingId, int value);

// Packets of key `key` (1..84), page key + 7, positions ascending. `codes` holds at least
// min(count, 64) codes; only their low 8 bits are sent.
Bytes MakeKeyCodePackets(int key, std::span<const std::int16_t> codes, int count, EndRule rule);

// Number of packets MakeKeyCodePackets builds for `count` codes under `rule`.
int KeyCodePacketCount(int count, EndRule rule);

// Two character-table bytes of character c (0..127): attribute at 2c, code at 2c + 1.
Bytes MakeCharacterPairFrame(int character, int attribute, int code);

// F1, b1, b2, b3, (b1 + b2 + b3) mod 256, F4.
Bytes MakeChecksumCommandFrame(int b1, int b2, int b3);

// F3, ((delay AND 3) << 5) OR (repeat AND 0x1F).
Bytes MakeTypematicCommand(int delay, int repeat);

// Manufacture run packets.
Bytes MakeDirectKeyPacket(int keyIndex, int positionCode);  // F1, index, 80, code, F4
Bytes MakeDirectSettingPacket(int settingId, int value);    // F1, 80 + id, 80, value, F4
Bytes MakeDirectCharacterPacket(int character, int attribute, int code);  // F1, attr, c, code, F4

}  // namespace tq780
