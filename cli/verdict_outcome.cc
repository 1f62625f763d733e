/*
 * Translates verdicts of the keyboard layer into the status and wording that the commands report.
 * UnitOutcome picks the case, hands port errors to LinkFailure, and takes the reason for a refusal
 * from GaveUpWhy.
 */
#include "cli/verdict_outcome.h"

#include "cli/early_end.h"
#include "keyboard/session.h"
#include "protocol/numbers.h"

namespace tq780::cli {

// Statuses from 128 up follow the shell's convention of 128 plus the signal number, such as 130
// for SIGINT.
const char* ResultName(int status) {
  if (status == kDone) return "ok";
  return status >= 128 ? "stopped" : "failed";
}

Outcome LinkFailure(const Context& ctx, const std::string& why) {
  Outcome out;
  out.status = kLinkError;
  // Before a link is chosen there is no keyboard to name.
  out.text = ctx.linkName().empty() ? "cannot open the link: " + why
                                    : "cannot open the link to " + ctx.keyboard() + ": " + why;
  return out;
}

Outcome UnitOutcome(const Context& ctx, const keyboard::Verdict& v, const std::string& what) {
  Outcome out;
  switch (v.result) {
    case keyboard::Result::kAccepted:
      out.text = what + ": accepted by " + ctx.keyboard();
      break;
    case keyboard::Result::kPortError:
      // This replaces the whole outcome, so the text names the link and not `what`.
      out = LinkFailure(ctx, v.portError);
      break;
    case keyboard::Result::kStopped:
      out = StoppedOutcome(what + ": nothing was sent");
      break;
    default:
      out.status = kRefused;
      out.text = what + ": not accepted by " + ctx.keyboard() + " (" + GaveUpWhy(v) + ")";
  }
  return out;
}

std::string GaveUpWhy(const keyboard::Verdict& v, long at) {
  if (!v.gaveUp() || at < 0) return "";
  return GaveUpWhy(v, PacketByte(at, v.byte));
}

// For at = 529, 529 - 5 = 524 lies past the type packet; 524 / 8 = 65 gives character 41 in hex,
// and 524 % 8 = 4 gives byte 5, counted from one.
std::string TypeUnitPlace(long at, int byte) {
  constexpr long kTypePacket = 5, kPairFrame = 8;
  if (at < kTypePacket) return PacketByte(at, byte);
  const long frame = (at - kTypePacket) / kPairFrame;
  return "byte " + std::to_string((at - kTypePacket) % kPairFrame + 1) + " (" + Hex2(byte) +
         ") of the frame of character " + Hex2(static_cast<int>(frame));
}

std::string GaveUpWhy(const keyboard::Verdict& v, const std::string& place) {
  if (!v.gaveUp()) return "";
  if (v.result == keyboard::Result::kRestarted) {
    return place + " lost: the keyboard restarted (AA) " +
           std::to_string(keyboard::kMaxFrameRestarts + 1) + " times in its frame";
  }
  return place + " never acknowledged";
}

}  // namespace tq780::cli
