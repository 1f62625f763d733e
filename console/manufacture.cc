#include "console/manufacture.h"

#include <string>

#include "console/msr_configuration.h"
#include "console/position_code_file.h"
#include "console/read_char.h"
#include "console/test_screen.h"
#include "protocol/controller_port.h"

namespace tq780::console {
namespace {

constexpr int kResultCol = 60;
constexpr int kNoteCol = 20;
constexpr int kDirectSettings = 6;  // setting ids 0..5, each set to 0

void Append(Bytes& out, const Bytes& packet) {
  out.insert(out.end(), packet.begin(), packet.end());
}

// One step is one transfer unit: the port is borrowed for it alone. A port that cannot be
// borrowed fails the step; notes of a step stand on their own row below the results.
void SendStep(Console& c, const Bytes& bytes, int noteRow) {
  PortSession session(c.link.port());
  if (!session.ok()) {
    c.link.linkFail = 1;
    ShowPortError(c, noteRow, kNoteCol, session.error());
    return;
  }
  for (const std::uint8_t b : bytes) c.link.SendWithTrace(b);
}

void ShowResult(Console& c, int row) {
  c.screen.WriteAt(row, kResultCol, c.link.linkFail == 0 ? "PROGRAM OK  " : "PROGRAM FAIL");
  c.screen.Present();
  c.link.linkFail = 0;
}

}  // namespace

Bytes PositionCodeBytes(const Console& c) {
  Bytes out;
  for (int p = 0; p < kPositionCount; ++p) {
    Append(out, MakeDirectKeyPacket(p, c.positionCodes[static_cast<std::size_t>(p)]));
  }
  return out;
}

Bytes SettingBytes() {
  Bytes out;
  for (int id = 0; id < kDirectSettings; ++id) Append(out, MakeDirectSettingPacket(id, 0));
  return out;
}

Bytes KeyboardTypeBytes(const Console& c) {
  Bytes out = MakeDirectSettingPacket(kSettingKeyboardType, c.keyboardType);
  for (int ch = 0; ch < 128; ++ch) {
    const auto x = static_cast<std::size_t>(2 * ch);
    Append(out, MakeDirectCharacterPacket(ch, c.charTable[x], c.charTable[x + 1]));
  }
  return out;
}

void RunManufacture(Console& c) {
  Screen& s = c.screen;
  PositionCodes codes = c.positionCodes;
  const PositionFileRead read = ReadPositionCodeFile(kPositionCodeFile, &codes);
  const bool create =
      read.error == PositionFileError::kMissing || read.error == PositionFileError::kEmpty;
  if (read.error != PositionFileError::kNone && !create) {
    ShowPositionFileRefused(c, read, "NOTHING IS PROGRAMMED.");
    return;
  }

  s.Normal();
  s.ResetWindow();
  s.Clear();
  s.WriteLineAt(10, 20, "1. NOW PROGRAMMING KEY-CODE TABLE");
  c.link.linkFail = 0;
  if (create) {
    // A keyboard without a position-code file gets no key at any place.
    codes.fill(kNoKeyCode);
    if (!WritePositionCodeFile(kPositionCodeFile, codes, kPositionRoom)) {
      s.WriteAt(17, kNoteCol, std::string(kPositionCodeFile) + " COULD NOT BE WRITTEN");
    }
  }
  c.positionCodes = codes;
  SendStep(c, PositionCodeBytes(c), 14);
  ShowResult(c, 10);

  s.WriteLineAt(11, 20, "2. NOW PROGRAMMING KEY CONFIG");
  SendStep(c, SettingBytes(), 15);
  ShowResult(c, 11);

  s.WriteAt(12, 20, "3. NOW PROGRAMMING KEYBOARD TYPE");
  std::string status;
  if (LoadUsCharacterTable(c, &status)) {
    SendStep(c, KeyboardTypeBytes(c), 16);
  } else {
    // Without its table the keyboard type is not sent at all.
    c.link.linkFail = 1;
    s.WriteAt(16, kNoteCol, status);
  }
  ShowResult(c, 12);

  s.WriteLineAt(20, 22, "*** MANUFACTURE PROGRAMMING IS FINISHED ***");
  s.WriteLineAt(21, 22, "     < Press Any Key to Back Main >");
  s.Beep();
  WaitForKey(c);
}

}  // namespace tq780::console
