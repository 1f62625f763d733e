#include "console/key_press_test.h"

#include <span>

#include "console/layout_screen.h"
#include "console/names.h"
#include "console/port_keystroke_source.h"
#include "console/setting_step.h"
#include "console/test_screen.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {
namespace {

// Holds the exit key at the PC and the source's port for the length of one test.
class TestSession {
 public:
  explicit TestSession(KeystrokeSource& source) : source_(source) {
    open_ = source_.Open(&error_);
    source_.ReserveTerminalKeys({kKeyPressExitKey, kKeyPressSecondExitKey});
  }
  ~TestSession() {
    source_.ReserveTerminalKeys({});
    if (open_) source_.Close();
  }
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;
  bool ok() const { return open_; }
  const std::string& error() const { return error_; }

 private:
  KeystrokeSource& source_;
  std::string error_;
  bool open_ = false;
};

void WriteHexRow(Screen& s, int row, unsigned value) {
  s.Locate(row, 1);
  s.WriteLine("  ");
  s.Locate(row, 1);
  s.WriteLine(Hex(value));
}

// Keys typed during the test must not reach the test menu.
void ReadAwayKeys(Console& c, KeystrokeSource& source) {
  source.FlushBuffer();
  c.keys.Flush();
}

}  // namespace

PressCounts RunKeyPressTest(Console& c, keyboard::PositionCodes& codes, const Tables& tables,
                            KeystrokeSource& source) {
  Screen& s = c.screen;
  PressCounts presses{};
  keyboard::PositionCodes read = codes;
  const keyboard::PositionFileRead file =
      keyboard::ReadPositionCodeFile(keyboard::kPositionCodeFile, &read);
  if (file.error != keyboard::PositionFileError::kNone) {
    ShowPositionFileRefused(c, file, "NO KEY PRESS TEST IS RUN.");
    return presses;
  }
  codes = read;

  if (!DrawLayoutScreen(c)) {
    PressAnyKey(c);
    return presses;
  }
  s.WriteAt(25, 1, kKeyPressExitText);
  int seen = 0;

  TestSession session(source);
  const EveryKeyRecorded recorded(c.keys.input());  // Ctrl+C typed on the keyboard is a key too
  if (!session.ok()) {
    ShowPortError(c, 21, 1, session.error());
    s.WriteAt(22, 1, "NO KEY PRESS TEST IS RUN.");
    PressAnyKey(c);
    return presses;
  }
  source.Begin();
  s.Present();
  const std::span<const int> positionCodes(codes);
  for (;;) {
    // One pass: the sources that are played or typed move on at each poll.
    source.ReadShiftWord();
    // The last byte the keyboard sent, once the system's handler has taken it; the data
    // register keeps it, so a held key counts on every pass.
    if (!(source.ReadStatus() & kStatusOutputFull)) {
      const std::uint8_t b = source.ReadData();
      if (b < 0x80) {
        WriteHexRow(s, 1, b);
        const int row = tables.set1[b];
        WriteHexRow(s, 2, static_cast<std::uint16_t>(row));
        bool matched = false;
        for (int p = 0; p < keyboard::kPositionCount; ++p) {
          if (codes[static_cast<std::size_t>(p)] != row) continue;
          int& count = presses[static_cast<std::size_t>(p)];
          if (count == 0) ++seen;
          ++count;
          matched = true;
        }
        if (matched) DrawPositionCodeGrid(s, positionCodes, presses);
        s.Present();
        if (seen >= kPositionsToSee) break;
      }
    }
    const std::string atPc = source.TakeTerminalKey(c.keys.input());
    if (atPc == kKeyPressExitKey || atPc == kKeyPressSecondExitKey) break;
  }
  ReadAwayKeys(c, source);
  return presses;
}

PressCounts RunKeyPressTest(Console& c, keyboard::PositionCodes& codes, const Keystrokes& k) {
  if (k.source) return RunKeyPressTest(c, codes, k.tables, *k.source);
  PortKeystrokeSource port(c.link.port(), nullptr, [&c] { FlushKeyboard(c.keys.input()); });
  return RunKeyPressTest(c, codes, k.tables, port);
}

}  // namespace tq780::console
