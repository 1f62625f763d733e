/*
 * Builds byte frames as vectors and sends nothing itself. Most builders go through Packet, which
 * sets three bytes between the start and end bytes; the pair, checksum and typematic forms lay out
 * their own. Low keeps 8 bits, so large or negative values wrap instead of failing.
 */
#include "protocol/frames.h"

#include <algorithm>

namespace tq780 {
namespace {

std::uint8_t Low(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

Bytes Packet(int b1, int b2, int b3) { return {kFrameStart, Low(b1), Low(b2), Low(b3), kFrameEnd}; }

}  // namespace

// The value goes out before the id, the reverse of the argument order.
Bytes MakeSettingPacket(int settingId, int value) { return Packet(value, settingId, 0); }

int KeyCodePacketCount(int count, EndRule rule) {
  count = std::max(count, 0);
  // Console count 63 gives 64 packets, marker last; 64 leaves no room for it.
  if (rule == EndRule::kConsole) return count >= kMaxCodes ? kMaxCodes : count + 1;
  return std::min(count, kMaxCodes) + 1;
}

Bytes MakeKeyCodePackets(int key, std::span<const std::int16_t> codes, int count, EndRule rule) {
  const int packets = KeyCodePacketCount(count, rule);
  // Bounded by the span as well, so missing codes become end markers.
  const int stored = std::min({std::max(count, 0), kMaxCodes, static_cast<int>(codes.size())});
  Bytes out;
  out.reserve(static_cast<std::size_t>(packets) * 5);
  for (int j = 0; j < packets; ++j) {
    const int data = j < stored ? codes[static_cast<std::size_t>(j)] : kEndMarker;
    const Bytes p = Packet(data, j, key + 7);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

Bytes MakeCharacterPairFrame(int character, int attribute, int code) {
  // Character 0x41 gives x = 130: page 6, index 2, with the code at index 3.
  const int x = 2 * (character & 0x7F);
  return {kFrameStart, Low(attribute),    Low(x % 64),           Low(4 + x / 64),
          Low(code),   Low((x + 1) % 64), Low(4 + (x + 1) / 64), kFrameEnd};
}

Bytes MakeChecksumCommandFrame(int b1, int b2, int b3) {
  const int sum = Low(b1) + Low(b2) + Low(b3);
  return {kFrameStart, Low(b1), Low(b2), Low(b3), Low(sum), kFrameEnd};
}

Bytes MakeTypematicCommand(int delay, int repeat) {
  return {0xF3, Low(((delay & 3) << 5) | (repeat & 0x1F))};
}

Bytes MakeDirectKeyPacket(int keyIndex, int positionCode) {
  return Packet(keyIndex, 0x80, positionCode);
}

Bytes MakeDirectSettingPacket(int settingId, int value) {
  return Packet(0x80 + settingId, 0x80, value);
}

Bytes MakeDirectCharacterPacket(int character, int attribute, int code) {
  return Packet(attribute, character, code);
}

}  // namespace tq780
