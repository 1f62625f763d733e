// The suite's operations on the keyboard, each one transfer unit on a session, each
// returning its verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "keyboard/session.h"
#include "keyboard/verdict.h"
#include "protocol/frames.h"

namespace tq780::keyboard {

// The keyboard takes 0 for on and 1 for off (buzzer, sentinels, carriage return).
constexpr int OnOffValue(bool on) { return on ? 0 : 1; }

inline constexpr std::uint8_t kResetCommand = 0xFF;
inline constexpr std::uint8_t kDownloadCommand = 0xD1;  // to the controller, before the keys
inline constexpr std::uint8_t kMousePortOff = 0xA7;     // to the controller, around the tool's keys
inline constexpr std::uint8_t kMousePortOn = 0xA8;
inline constexpr int kCharacters = 128;  // character pairs of a type's table

// One setting packet.
Verdict SendSetting(Session& session, int settingId, int value);

// The reset command.
Verdict SendReset(Session& session);

// Bytes in 5-byte direct packets through the trace sender (a manufacture step), as one unit.
Verdict SendDirectPackets(Session& session, std::span<const std::uint8_t> bytes);

// The keyboard type packet followed by the 128 character pair frames of `table` (attribute
// and code of character c at 2c and 2c + 1).
std::vector<Bytes> KeyboardTypeFrames(int type, std::span<const std::int16_t> table);

struct TypeVerdict {
  Verdict verdict;
  bool typeRefused = false;  // a byte of the keyboard type packet was never acknowledged
  int failedCharacter = -1;  // the frame after which the transfer stopped, -1 when none
  bool ok() const { return verdict.ok() && failedCharacter < 0; }
};

// The type and its table as one unit; stops after the first frame after anything failed.
// `beforeFrame` and `afterFrame` run around each character's frame.
TypeVerdict SendKeyboardType(Session& session, int type, std::span<const std::int16_t> table,
                             const std::function<void(int)>& beforeFrame = {},
                             const std::function<void(int)>& afterFrame = {});

}  // namespace tq780::keyboard
