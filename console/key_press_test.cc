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
  c.typeAhead.clear();
  FlushKeyboard(c.keys);
}

}  // namespace

void RunKeyPressTest(Console& c, KeystrokeSource& source) {
  Screen& s = c.screen;
  keyboard::PositionCodes codes = c.positionCodes;
  const keyboard::PositionFileRead read =
      keyboard::ReadPositionCodeFile(keyboard::kPositionCodeFile, &codes);
  if (read.error != keyboard::PositionFileError::kNone) {
    ShowPositionFileRefused(c, read, "NO KEY PRESS TEST IS RUN.");
    return;
  }
  c.positionCodes = codes;

  if (!DrawLayoutScreen(c)) {
    PressAnyKey(c);
    return;
  }
  s.WriteAt(25, 1, kKeyPressExitText);
  c.pressCounts.fill(0);
  int seen = 0;

  TestSession session(source);
  const EveryKeyRecorded recorded(c.keys);  // Ctrl+C typed on the keyboard is a key too
  if (!session.ok()) {
    ShowPortError(c, 21, 1, session.error());
    s.WriteAt(22, 1, "NO KEY PRESS TEST IS RUN.");
    PressAnyKey(c);
    return;
  }
  source.Begin();
  s.Present();
  const std::span<const int> positionCodes(c.positionCodes);
  for (;;) {
    // One pass: the sources that are played or typed move on at each poll.
    source.ReadShiftWord();
    // The last byte the keyboard sent, once the system's handler has taken it; the data
    // register keeps it, so a held key counts on every pass.
    if (!(source.ReadStatus() & kStatusOutputFull)) {
      const std::uint8_t b = source.ReadData();
      if (b < 0x80) {
        WriteHexRow(s, 1, b);
        const int row = c.tables.set1[b];
        WriteHexRow(s, 2, static_cast<std::uint16_t>(row));
        bool matched = false;
        for (int p = 0; p < keyboard::kPositionCount; ++p) {
          if (c.positionCodes[static_cast<std::size_t>(p)] != row) continue;
          int& count = c.pressCounts[static_cast<std::size_t>(p)];
          if (count == 0) ++seen;
          ++count;
          matched = true;
        }
        if (matched) DrawPositionCodeGrid(c, positionCodes, c.pressCounts);
        s.Present();
        if (seen >= kPositionsToSee) break;
      }
    }
    const std::string atPc = source.TakeTerminalKey(c.keys);
    if (atPc == kKeyPressExitKey || atPc == kKeyPressSecondExitKey) break;
  }
  ReadAwayKeys(c, source);
}

void RunKeyPressTest(Console& c) {
  if (c.keystrokes) {
    RunKeyPressTest(c, *c.keystrokes);
    return;
  }
  PortKeystrokeSource port(c.link.port(), nullptr, [&c] { FlushKeyboard(c.keys); });
  RunKeyPressTest(c, port);
}

}  // namespace tq780::console
