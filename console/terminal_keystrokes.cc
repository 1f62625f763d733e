/*
 * Plays keys typed at a terminal as set-1 scan codes, one step for each hold period, to code that
 * polls the keyboard. ReadShiftWord drives it: it reads a key, has TranslateTerminalKey turn it
 * into a stroke, and Queue splits that into modifier, press and release steps. Apply hands a step
 * to the simulated keyboard or, when there is none, to shift_ and data_, which the read methods
 * then report. Nothing moves unless ReadShiftWord is called repeatedly; Begin finishes whatever is
 * still queued.
 */
#include "console/terminal_keystrokes.h"

#include <algorithm>
#include <array>
#include <thread>

#include "device/typing_keyboard.h"

namespace tq780::console {
namespace {

constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kExtendedPrefix = 0xE0;
constexpr std::uint8_t kSet1LeftShift = 0x2A;
constexpr std::uint8_t kSet1LeftCtrl = 0x1D;

// The printable characters of a US keyboard by set-1 make code, without and with Shift.
struct KeyRow {
  // The characters after it have consecutive codes, so a position in either string is an offset:
  // 'e' is at 2 in the second row, 0x10 + 2 = 0x12. Both strings must stay aligned.
  std::uint8_t first;  // set-1 code of the first character
  const char* plain;
  const char* shifted;
};
constexpr std::array<KeyRow, 5> kRows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

// Grey keys of the key input's extended codes, which are their set-1 make codes.
bool IsGreyKey(unsigned code) {
  // 76, the keypad's 5, is not here because it is sent without the E0 prefix; ShiftedExtended
  // handles it.
  switch (code) {
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
      return true;
    default:
      return false;
  }
}

// The release is the make code with the top bit set, 0x1E giving 0x9E. A held modifier is only
// noted here; Queue adds its own press and release.
TerminalStroke Plain(std::uint8_t code, std::uint16_t held = 0) {
  return {held, {code}, {static_cast<std::uint8_t>(code | kBreakBit)}};
}

std::optional<TerminalStroke> Printable(char ch) {
  for (const KeyRow& row : kRows) {
    for (int shifted = 0; shifted < 2; ++shifted) {
      const std::string_view chars = shifted ? row.shifted : row.plain;
      const std::size_t at = chars.find(ch);
      if (at == std::string_view::npos) continue;
      // 'A' is found at 0 in the shifted string of the 0x1E row, giving code 0x1E with Left Shift
      // held.
      return Plain(static_cast<std::uint8_t>(row.first + at),
                   shifted && ch != ' ' ? kHeldLeftShift : 0);
    }
  }
  return std::nullopt;
}

// The PC's extended codes of Shift+Tab, the keypad's 5, and the function keys with Shift
// or Ctrl (Shift+F1 is 84, Ctrl+F1 94, Shift+F11 135, Ctrl+F11 137).
std::optional<TerminalStroke> ShiftedExtended(unsigned code) {
  if (code == 15) return Plain(0x0F, kHeldLeftShift);
  if (code == 76) return Plain(0x4C);
  if (code >= 84 && code <= 93)
    return Plain(static_cast<std::uint8_t>(0x3B + code - 84), kHeldLeftShift);
  if (code >= 94 && code <= 103)
    return Plain(static_cast<std::uint8_t>(0x3B + code - 94), kHeldLeftCtrl);
  // F11 and F12 do not continue the run from 0x3B, which ends with F10 at 0x44.
  if (code == 135 || code == 136) return Plain(code == 135 ? 0x57 : 0x58, kHeldLeftShift);
  if (code == 137 || code == 138) return Plain(code == 137 ? 0x57 : 0x58, kHeldLeftCtrl);
  return std::nullopt;
}

}  // namespace

std::optional<TerminalStroke> TranslateTerminalKey(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const unsigned ch = static_cast<unsigned char>(key[0]);
  if (ch == 0) {
    // A zero byte alone lacks its extended code.
    if (key.size() < 2) return std::nullopt;
    const unsigned code = static_cast<unsigned char>(key[1]);
    if (IsGreyKey(code)) {
      const auto make = static_cast<std::uint8_t>(code);
      return TerminalStroke{0,
                            {kExtendedPrefix, make},
                            {kExtendedPrefix, static_cast<std::uint8_t>(make | kBreakBit)}};
    }
    return ShiftedExtended(code);
  }
  if (ch >= 171 && ch <= 180) return Plain(static_cast<std::uint8_t>(0x3B + (ch - 171)));
  if (ch == 181) return Plain(0x57);
  if (ch == 182) return Plain(0x58);
  // Must come before the Ctrl range: 8, 9, 10 and 13 are also Ctrl+H, I, J and M, and are taken as
  // Backspace, Tab and Enter.
  switch (ch) {
    case 27:
      return Plain(0x01);
    case 8:
    case 127:
      return Plain(0x0E);
    case 9:
      return Plain(0x0F);
    case 10:
    case 13:
      return Plain(0x1C);
    default:
      break;
  }
  if (ch >= 1 && ch <= 26) {  // Ctrl and a letter
    // Every letter is in kRows, so the result always holds a value. Ctrl+C arrives as 3, becomes
    // 'c' and gives 0x2E with Left Ctrl held.
    auto letter = Printable(static_cast<char>('a' + ch - 1));
    letter->held = kHeldLeftCtrl;
    return letter;
  }
  if (ch >= 28 && ch <= 31) {  // Ctrl+\, Ctrl+], Ctrl+6 and Ctrl+- as terminals send them
    static constexpr char kKey[] = {'\\', ']', '6', '-'};
    auto stroke = Printable(kKey[ch - 28]);
    stroke->held = kHeldLeftCtrl;
    return stroke;
  }
  if (ch < 128) return Printable(static_cast<char>(ch));
  return std::nullopt;
}

TerminalKeystrokeSource::TerminalKeystrokeSource(TypingKeyboard* sim, KeyInput& keys,
                                                 std::chrono::microseconds idle)
    : sim_(sim), keys_(keys), idle_(idle) {}

std::uint8_t TerminalKeystrokeSource::ReadStatus() { return sim_ ? sim_->ReadStatus() : 0; }

std::uint8_t TerminalKeystrokeSource::ReadData() { return sim_ ? sim_->ReadData() : data_; }

void TerminalKeystrokeSource::FlushBuffer() {
  if (sim_) sim_->TakeHandled();
}

std::uint16_t TerminalKeystrokeSource::ShiftWord() const {
  return sim_ ? sim_->shiftState() : shift_;
}

void TerminalKeystrokeSource::Begin() {
  // Applies the remaining steps without the usual hold, so a key or modifier already pressed still
  // gets its release.
  while (!steps_.empty()) {
    Apply(steps_.front());
    steps_.pop_front();
  }
  wait_ = 0;
}

std::string TerminalKeystrokeSource::TakeTerminalKey(KeyInput&) {
  if (kept_.empty()) return "";
  std::string key = std::move(kept_.front());
  kept_.pop_front();
  return key;
}

void TerminalKeystrokeSource::ReserveTerminalKeys(std::vector<std::string> keys) {
  reserved_ = std::move(keys);
  // Keys kept under the previous list are dropped with it.
  kept_.clear();
}

void TerminalKeystrokeSource::Queue(const TerminalStroke& stroke) {
  // Read once, while no steps are pending, so the last step returns to the state from before the
  // stroke. For 'A' the bytes are 2A, 1E, 9E, AA, with Left Shift in the word for the first three.
  const std::uint16_t base = ShiftWord();
  const std::uint8_t modifier = stroke.held == kHeldLeftCtrl ? kSet1LeftCtrl : kSet1LeftShift;
  if (stroke.held) steps_.push_back({static_cast<std::uint16_t>(base | stroke.held), {modifier}});
  const std::uint16_t during = static_cast<std::uint16_t>(base | stroke.held);
  steps_.push_back({during, stroke.press});
  steps_.push_back({during, stroke.release});
  if (stroke.held) {
    steps_.push_back({base, {static_cast<std::uint8_t>(modifier | kBreakBit)}});
  }
}

void TerminalKeystrokeSource::Apply(const Step& step) {
  if (!sim_) {
    shift_ = step.shiftWord;
    // Only the last byte can be kept here: a grey key's E0 48 leaves 48.
    if (!step.bytes.empty()) data_ = step.bytes.back();
    return;
  }
  sim_->SetShiftState(step.shiftWord);
  for (std::uint8_t b : step.bytes) sim_->Type(b);
}

std::uint16_t TerminalKeystrokeSource::ReadShiftWord() {
  // The state this poll sees; a step taken now shows at the next poll.
  const std::uint16_t seen = ShiftWord();
  // Counted down before the test, so a hold of 3 lets the next step through on the third poll
  // after the last one. The hold also follows a stroke's final step and delays reading the next
  // key.
  if (wait_ > 0) --wait_;
  if (wait_ == 0) {
    if (steps_.empty()) {
      const std::string key = keys_.ReadKey(false);
      if (key.empty()) {
        // Keeps a caller that polls in a loop from spinning while nothing is typed.
        if (idle_.count() > 0) std::this_thread::sleep_for(idle_);
        return seen;
      }
      // A reserved key is set aside for TakeTerminalKey and produces no scan codes.
      if (std::find(reserved_.begin(), reserved_.end(), key) != reserved_.end()) {
        kept_.push_back(key);
        return seen;
      }
      // A key without a translation is consumed and queues nothing.
      if (const auto stroke = TranslateTerminalKey(key)) Queue(*stroke);
    }
    // A key just read has its first step applied in this same poll.
    if (!steps_.empty()) {
      Apply(steps_.front());
      steps_.pop_front();
      wait_ = kHoldPolls;
    }
  }
  return seen;
}

}  // namespace tq780::console
