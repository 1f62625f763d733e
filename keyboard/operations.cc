/*
 * Sends settings, resets, direct packets and keyboard types, each operation opening one Unit on
 * the session and returning that unit's verdict. Boundary is called before each packet or frame,
 * and a unit that did not open sends nothing.
 */
#include "keyboard/operations.h"

namespace tq780::keyboard {
namespace {

constexpr std::size_t kPacketSize = 5;

Verdict SendFrame(Session& session, Sender sender, std::span<const std::uint8_t> bytes) {
  Unit unit(session, sender);
  // A false Boundary skips the send here; the loops below go on regardless of its result.
  if (unit.open() && unit.Boundary()) unit.Send(bytes);
  return unit.verdict();
}

}  // namespace

Verdict SendSetting(Session& session, int settingId, int value) {
  return SendFrame(session, Sender::kStatus, MakeSettingPacket(settingId, value));
}

Verdict SendReset(Session& session) {
  const std::uint8_t reset[] = {kResetCommand};
  return SendFrame(session, Sender::kStatus, reset);
}

Verdict SendDirectPackets(Session& session, std::span<const std::uint8_t> bytes) {
  Unit unit(session, Sender::kTrace);
  if (!unit.open()) return unit.verdict();
  // 12 bytes go out as 5, 5 and 2. The loop has no exit on failure, so later packets are still
  // tried.
  for (std::size_t at = 0; at < bytes.size(); at += kPacketSize) {
    unit.Boundary();
    unit.Send(bytes.subspan(at, std::min(kPacketSize, bytes.size() - at)));
  }
  return unit.verdict();
}

std::vector<Bytes> KeyboardTypeFrames(int type, std::span<const std::int16_t> table) {
  std::vector<Bytes> frames;
  frames.reserve(1 + kCharacters);
  frames.push_back(MakeSettingPacket(kSettingKeyboardType, type));
  for (int c = 0; c < kCharacters; ++c) {
    // Character 65 has its attribute at 130 and its code at 131.
    const auto x = static_cast<std::size_t>(2 * c);
    frames.push_back(MakeCharacterPairFrame(c, table[x], table[x + 1]));
  }
  return frames;
}

TypeVerdict SendKeyboardType(Session& session, int type, std::span<const std::int16_t> table,
                             const std::function<void(int)>& beforeFrame,
                             const std::function<void(int)>& afterFrame) {
  TypeVerdict result;
  Unit unit(session);
  if (!unit.open()) {
    result.verdict = unit.verdict();
    return result;
  }
  const std::vector<Bytes> frames = KeyboardTypeFrames(type, table);
  unit.Boundary();
  unit.Send(frames[0]);
  // Read before the character frames, whose failures would otherwise be mixed in.
  result.typeRefused = unit.verdict().gaveUp();
  for (int c = 0; c < kCharacters; ++c) {
    unit.Boundary();
    if (beforeFrame) beforeFrame(c);
    unit.Send(frames[static_cast<std::size_t>(c) + 1]);
    if (afterFrame) afterFrame(c);
    // The unit's verdict also holds a failure of the type packet or of an earlier frame.
    if (unit.failed()) {
      // If only the type packet failed, character 0 is still gone through and is the one reported
      // here.
      result.failedCharacter = c;
      break;
    }
  }
  result.verdict = unit.verdict();
  return result;
}

}  // namespace tq780::keyboard
