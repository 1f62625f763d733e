#include "device/sim_keyboard.h"

#include <algorithm>
#include <cstdio>

#include "device/sim_journal.h"
#include "protocol/frames.h"

namespace tq780::sim {
namespace {

bool ParseCount(const std::string& s, long* out) {
  if (s.empty() || s.size() > 12) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1) return false;
  *out = v;
  return true;
}

std::vector<std::uint8_t> KeyString(const std::array<std::uint8_t, 65>& page) {
  std::vector<std::uint8_t> codes;
  for (int i = 0; i < kMaxCodes && page[static_cast<std::size_t>(i)] != kEndMarker; ++i)
    codes.push_back(page[static_cast<std::size_t>(i)]);
  return codes;
}

}  // namespace

std::optional<Faults> ParseFaults(const std::string& text, std::string* error) {
  Faults faults;
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string rule = text.substr(start, comma - start);
    start = comma + 1;
    if (rule == "absent") {
      faults.absent = true;
    } else {
      const std::size_t at = rule.find('@');
      const std::string kind = at == std::string::npos ? rule : rule.substr(0, at);
      const std::string range = at == std::string::npos ? "" : rule.substr(at + 1);
      const std::size_t dash = range.find('-');
      FaultRule r{kind == "mute"    ? FaultRule::kMute
                  : kind == "reset" ? FaultRule::kReset
                                    : FaultRule::kFe,
                  0, 0};
      const bool kindOk = kind == "fe" || kind == "mute" || kind == "reset";
      bool ok = kindOk && ParseCount(range.substr(0, dash), &r.first);
      if (ok) {
        r.last = r.first;
        if (dash != std::string::npos)
          ok = ParseCount(range.substr(dash + 1), &r.last) && r.last >= r.first;
      }
      if (!ok) {
        if (error)
          *error = "TQ780_SIM_FAULTS: \"" + rule +
                   "\" is not a fault rule (absent, fe@N, fe@N-M, mute@N, mute@N-M, reset@N, "
                   "reset@N-M)";
        return std::nullopt;
      }
      faults.rules.push_back(r);
    }
    if (comma == text.size()) break;
  }
  return faults;
}

SimKeyboard::SimKeyboard(Memory memory, std::string statePath, Faults faults)
    : statePath_(std::move(statePath)),
      faults_(std::move(faults)),
      journal_(std::make_unique<JournalWriter>(JournalPath(statePath_))) {
  Reload(std::move(memory));
}

SimKeyboard::SimKeyboard(SimKeyboard&&) noexcept = default;

// A program that ends leaves the state file whole, for readers of the file itself.
SimKeyboard::~SimKeyboard() {
  if (journal_) Fold();
}

void SimKeyboard::Reload(Memory memory, long journaled) {
  memory_ = std::move(memory);
  // Another program may have written the state file since: the next change starts from it.
  journal_->Stop();
  unfolded_ = journaled;
  for (int n = 1; n <= kKeyCount; ++n) {
    auto& page = pages_[static_cast<std::size_t>(n)];
    page.fill(kEndMarker);
    const auto& codes = memory_.keys[static_cast<std::size_t>(n)];
    std::copy_n(codes.begin(), std::min<std::size_t>(codes.size(), kMaxCodes), page.begin());
  }
}

std::optional<FaultRule::Kind> SimKeyboard::FaultFor(long attempt) const {
  for (const FaultRule& r : faults_.rules)
    if (attempt >= r.first && attempt <= r.last) return r.kind;
  return std::nullopt;
}

void SimKeyboard::SetMousePort(bool on) {
  if (memory_.mousePort == on) return;
  memory_.mousePort = on;
  Changed(MousePortRecord(on));
}

std::vector<std::uint8_t> SimKeyboard::Receive(std::uint8_t byte) {
  const long attempt = ++attempts_;
  std::vector<std::uint8_t> reply;
  if (faults_.absent) return reply;
  if (const auto fault = FaultFor(attempt)) {
    if (*fault == FaultRule::kFe) reply.push_back(kResend);
    if (*fault == FaultRule::kReset) {
      // A keyboard that restarted forgets the frame it was taking and says it is back.
      frame_.clear();
      pendingParameter_ = 0;
      nextDirectCharacter_ = -1;
      reply.push_back(kSelfTestPassed);
    }
    return reply;  // a refused byte changes nothing
  }
  // What it accepted last could not be kept: nothing more is acknowledged until it can be.
  if (!saveError_.empty() && !Save()) {
    reply.push_back(kResend);
    return reply;
  }
  // A refused byte leaves the frame in progress as it was: the keyboard cannot tell a resent
  // byte from a new one, so an F1 inside a frame is data like any other byte.
  Accept(byte, reply);
  if (!saveError_.empty()) reply.assign(1, kResend);  // the change is in memory only
  return reply;
}

// Frames start with F1 and are told apart by where their end byte F4 falls:
//  - 5 bytes when the fifth byte is F4 (programming packets and the direct packets);
//  - 6 bytes when the sixth byte is F4 and the fifth is the sum of bytes 2..4 (checksum
//    command frame); a checksum frame whose sum is F4 is therefore read as a 5-byte frame;
//  - 8 bytes for a character pair frame (its fourth and seventh bytes are pages 4..7).
//    Pages 4..7 are written only by pair frames, so a fifth byte F4 after an index below 64
//    and a page 4..7 is the character's code, not the end of a packet.
// Any frame ends after at most 8 bytes. Within a 5-byte frame the third byte 0x80 marks a
// direct packet; after the direct setting packet 0x81 (keyboard type), frames whose third
// byte is the next character number 0, 1, .. 127 are direct character packets.
void SimKeyboard::Accept(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
  if (!frame_.empty()) {
    reply.push_back(kAck);
    frame_.push_back(byte);
    if (TryCompleteFrame() || frame_.size() >= 8) frame_.clear();
    return;
  }
  // A parameter never has bit 7 set: such a byte is a command, and the one that waited for
  // its parameter is dropped, as a PS/2 keyboard does.
  if (pendingParameter_ != 0 && byte < 0x80) {
    const int command = pendingParameter_;
    pendingParameter_ = 0;
    reply.push_back(kAck);
    if (command == 0xF3) {
      memory_.typematic = byte;
      Changed(TypematicRecord(byte));
    }
    return;
  }
  pendingParameter_ = 0;
  switch (byte) {
    case kFrameStart:
      reply.push_back(kAck);
      frame_.push_back(byte);
      return;
    case 0xFF:  // reset: acknowledge, then the self-test passed code
      reply.push_back(kAck);
      reply.push_back(0xAA);
      nextDirectCharacter_ = -1;
      if (memory_.resets < kMaxResets) ++memory_.resets;
      Changed(ResetsRecord(memory_.resets));
      return;
    case 0xF3:  // typematic rate and delay
    case 0xED:  // LEDs
    case 0xF0:  // scan code set
      reply.push_back(kAck);
      pendingParameter_ = byte;
      return;
    case 0xF4:  // enable, disable, defaults
    case 0xF5:
    case 0xF6:
      reply.push_back(kAck);
      return;
    case 0xF2:  // identify
      reply.insert(reply.end(), {kAck, 0xAB, 0x83});
      return;
    case 0xEE:  // echo
      reply.push_back(0xEE);
      return;
    default:
      reply.push_back(kResend);
      return;
  }
}

bool SimKeyboard::TryCompleteFrame() {
  const auto& f = frame_;
  const bool directCharacter =
      nextDirectCharacter_ >= 0 && f.size() >= 3 && f[2] == nextDirectCharacter_;
  const bool pairStart = f.size() >= 4 && f[2] < 64 && f[3] >= 4 && f[3] <= 7;
  if (f.size() == 5 && f[4] == kFrameEnd && (f[2] == 0x80 || directCharacter || !pairStart)) {
    if (f[2] == 0x80) {
      ApplyDirect(f[1], f[2], f[3]);
    } else if (directCharacter) {
      const std::size_t x = 2u * f[2];
      memory_.charTable[x] = f[1];
      memory_.charTable[x + 1] = f[3];
      nextDirectCharacter_ = f[2] == 127 ? -1 : nextDirectCharacter_ + 1;
      Changed(CharTableRecord(static_cast<int>(x), f[1], static_cast<int>(x + 1), f[3]));
    } else {
      nextDirectCharacter_ = -1;
      ApplyPacket(f[1], f[2], f[3]);
    }
    return true;
  }
  if (f.size() == 6 && f[5] == kFrameEnd && f[4] == ((f[1] + f[2] + f[3]) & 0xFF)) {
    nextDirectCharacter_ = -1;
    if (f[3] == 0 && f[2] < 64) {  // b2 names a setting, b1 is its value
      memory_.settings[f[2]] = f[1];
      Changed(SettingRecord(f[2], f[1]));
    }
    return true;
  }
  if (f.size() == 8) {
    nextDirectCharacter_ = -1;
    const bool ok = f[7] == kFrameEnd && f[2] < 64 && f[3] >= 4 && f[3] <= 7 && f[5] < 64 &&
                    f[6] >= 4 && f[6] <= 7;
    if (ok) {
      const int first = f[2] + 64 * (f[3] - 4);
      const int second = f[5] + 64 * (f[6] - 4);
      memory_.charTable[static_cast<std::size_t>(first)] = f[1];
      memory_.charTable[static_cast<std::size_t>(second)] = f[4];
      Changed(CharTableRecord(first, f[1], second, f[4]));
    }
    return true;
  }
  return false;
}

void SimKeyboard::ApplyPacket(std::uint8_t data, std::uint8_t index, std::uint8_t page) {
  if (page == 0 && index < 64) {
    memory_.settings[index] = data;
    Changed(SettingRecord(index, data));
  } else if (page >= 8 && page <= 91 && index <= 64) {
    const int key = page - 7;
    auto& p = pages_[static_cast<std::size_t>(key)];
    p[index] = data;
    memory_.keys[static_cast<std::size_t>(key)] = KeyString(p);
    Changed(KeyRecord(key, memory_.keys[static_cast<std::size_t>(key)]));
  }
  // Any other page or index cannot be used; the frame was still acknowledged.
}

void SimKeyboard::ApplyDirect(std::uint8_t b1, std::uint8_t, std::uint8_t b3) {
  nextDirectCharacter_ = -1;
  if (b1 < kKeyCount) {
    memory_.positionCodes[b1] = b3;
    Changed(PositionCodeRecord(b1, b3));
  } else if (b1 >= 0x80 && b1 <= 0x85) {
    memory_.settings[b1 - 0x80] = b3;
    if (b1 == 0x81) nextDirectCharacter_ = 0;
    Changed(SettingRecord(b1 - 0x80, b3));
  }
}

// The first change writes the state file whole, so that the journal extends a file this
// keyboard wrote; every change after it is one line of the journal.
void SimKeyboard::Changed(const std::string& record) {
  if (statePath_.empty()) return;
  if (!journal_->started()) {
    Save();
    return;
  }
  std::string error;
  if (journal_->Append(record, &error)) {
    ++unfolded_;
    // A unit that goes on and on is folded on the way, so that its journal stays readable.
    if (journal_->size() > static_cast<long>(kJournalLimit / 2)) Fold();
    return;
  }
  // Not kept: the state file is written whole at the next byte, or the keyboard refuses.
  Refuse("cannot write simulated keyboard state " + statePath_ + ": " + error);
}

void SimKeyboard::Fold() {
  if (statePath_.empty() || !saveError_.empty()) return;
  if (unfolded_ == 0) {  // the state file holds everything already
    if (journal_->started()) journal_->Discard();
    return;
  }
  std::string error;
  if (SaveMemory(memory_, statePath_, &error)) {
    journal_->Stop();
    unfolded_ = 0;
  }
}

bool SimKeyboard::Save() {
  std::string error;
  if (SaveMemory(memory_, statePath_, &error)) {
    unfolded_ = 0;
    saveError_.clear();
    // Without a journal, every change after this one would write the whole file again.
    if (!journal_->Start(StateText(memory_), statePath_, &error)) journal_->Stop();
    return true;
  }
  Refuse(error);
  return false;
}

void SimKeyboard::Refuse(const std::string& error) {
  if (saveError_.empty()) {  // said once, when the refusing starts
    std::fprintf(stderr,
                 "tq780-sim: %s; the simulated keyboard refuses every byte (FE) until it can\n",
                 error.c_str());
    saveError_ = error;
  }
}

}  // namespace tq780::sim
