#include "console/key_capture.h"

#include <string>

#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "console/names.h"
#include "console/port_keystroke_source.h"

namespace tq780::console {
namespace {

constexpr std::uint16_t kShiftMask = 0xFF03;
constexpr int kWatchTries = 5;
constexpr int kReadPause = 100;
constexpr int kNoByte = 0xFF;
// A controller that keeps a byte waiting for ever must not hold the start of capture.
constexpr int kMaxStaleBytes = 65536;

bool IsModifierOrF11(int row) {
  return row == 0x11 || row == 0x12 || row == 0x14 || row == kRowF11;
}

// The capture of one key: the bytes and names since the last accepted release can be
// taken back.
class Recording {
 public:
  Recording(Console& c, KeySlot& slot, const Tables& tables)
      : c_(c), slot_(slot), tables_(tables) {}

  void Press(int row) {
    for (int i = 1; i <= 4; ++i) Add(tables_.make[static_cast<std::size_t>(row)][i]);
    if (working_ >= kStringMax) return;  // no name once the string is full
    if (strokes_ >= kNameRoom) return;   // the name list is full
    const std::string last = pending_.size() >= 4 ? pending_.substr(pending_.size() - 4) : "";
    const std::string name = LookupKeyName(c_, last);
    AppendNameText(c_.screen, names_, name);
    slot_.names[static_cast<std::size_t>(++strokes_)] = name;
  }

  void Release(int row) {
    for (int i = 1; i <= 6; ++i) Add(tables_.brk[static_cast<std::size_t>(row)][i]);
    if (working_ > kStringMax) {
      c_.screen.Beep();
      ShowStatusMessage(c_, "FULL PRESS [F12]");
      TakeBack();
      return;
    }
    AppendCodeText(c_.screen, codes_, pending_);
    pending_.clear();
    accepted_ = working_;
    acceptedStrokes_ = strokes_;
  }

  // F12: the string as it stands, unless unreleased presses took it past 64 bytes; then
  // it ends where the last accepted release left it.
  void End() {
    if (working_ > kStringMax) TakeBack();
    slot_.codes[0] = static_cast<std::int16_t>(working_);
    SetStrokeCount(slot_, strokes_);
  }

 private:
  void Add(std::int16_t b) {
    if (b == kNoByte) return;
    // Unreleased presses can pile up past the list's room; such a string is over 64 bytes
    // and is taken back at the next release or at F12, so the excess is not kept.
    if (working_ >= kCodeRoom) return;
    slot_.codes[static_cast<std::size_t>(++working_)] = b;
    pending_ += Hex2(static_cast<unsigned>(b) & 0xFF) + "  ";
  }

  void TakeBack() {
    working_ = accepted_;
    strokes_ = acceptedStrokes_;
    pending_.clear();
  }

  Console& c_;
  KeySlot& slot_;
  const Tables& tables_;
  RunningDisplay codes_, names_;  // each capture starts its displays afresh
  int working_ = 0, accepted_ = 0, strokes_ = 0, acceptedStrokes_ = 0;
  std::string pending_;
};

}  // namespace

std::uint16_t ReadShiftState(KeystrokeSource& source) {
  return static_cast<std::uint16_t>(source.ReadShiftWord() & kShiftMask);
}

KeyEvent PollKeyEvent(const Tables& tables, KeystrokeSource& source, PollState& state) {
  KeyEvent e;
  for (int tries = kWatchTries;;) {
    if (--tries <= 0) {
      if (state.lastKey != kNoKey && state.lastKey != kRowF11) {
        e = {KeyEvent::kRelease, state.lastKey};
      }
      state.lastKey = kNoKey;
      break;
    }
    if (source.ReadStatus() & kStatusOutputFull) continue;  // still waiting for the handler
    const std::uint8_t b = source.ReadData();
    source.Pause(kReadPause);
    if (b >= 0x80) continue;  // a release code, a prefix or a reply
    const int row = tables.set1[b];
    if (row == state.lastKey) break;  // a held key's repeat
    if (IsModifierOrF11(row)) {
      state.lastKey = kNoKey;  // modifiers come from the shift watch
      break;
    }
    state.lastKey = row;
    e = {KeyEvent::kMake, row};
    break;
  }
  source.FlushBuffer();

  const std::uint16_t s = ReadShiftState(source);
  const std::uint16_t changed = state.oldShift ^ s;
  for (int bit = 15; bit >= 0; --bit) {
    if (!(changed & (1u << bit))) continue;
    e = {(s & (1u << bit)) ? KeyEvent::kMake : KeyEvent::kRelease,
         tables.modifier[static_cast<std::size_t>(bit)]};
    state.lastKey = kNoKey;
  }
  state.oldShift = s;
  return e;
}

void CaptureKeyCodes(Console& c, KeySlot& slot, const Tables& tables, KeystrokeSource& source) {
  Screen& s = c.screen;
  const EveryKeyRecorded recorded(c.keys.input());  // Ctrl+C too is a keystroke here
  s.Beep();
  ShowStatusMessage(c, "EDIT KEY      ");
  source.Begin();
  PollState state;
  state.lastKey = kRowF11;  // the release of the F11 that started capture records nothing
  state.oldShift = ReadShiftState(source);
  s.ClearRows(19, 23);
  s.WriteLineAt(21, 1, "KEY STROKE LENGTH [MAX.21]:" + FormatNumber(slot.strokeCount()));
  s.Locate(19, 1);
  for (int i = 0; i < kMaxStaleBytes && (source.ReadStatus() & kStatusOutputFull); ++i) {
    source.ReadData();
  }
  s.Present();

  Recording recording(c, slot, tables);
  for (;;) {
    const KeyEvent e = PollKeyEvent(tables, source, state);
    if (e.kind == KeyEvent::kNone) continue;
    if (e.row == kRowF12) {
      s.Beep();
      break;
    }
    if (e.kind == KeyEvent::kMake) {
      recording.Press(e.row);
    } else {
      recording.Release(e.row);
    }
    s.Present();
  }
  recording.End();
  source.FlushBuffer();
  s.Clear();
}

void CaptureKeyCodes(Console& c, KeySlot& slot, const Keystrokes& k) {
  if (k.source) {
    CaptureKeyCodes(c, slot, k.tables, *k.source);
    return;
  }
  PortKeystrokeSource port(c.link.port(), nullptr, [&c] { FlushKeyboard(c.keys.input()); });
  CaptureKeyCodes(c, slot, k.tables, port);
}

}  // namespace tq780::console
