#include "console/manufacture.h"

#include <string>

#include "console/msr_configuration.h"
#include "console/read_char.h"
#include "console/test_screen.h"
#include "keyboard/operations.h"

namespace tq780::console {
namespace {

constexpr int kResultCol = 60;
constexpr int kNoteCol = 20;
constexpr int kDirectSettings = 6;  // setting ids 0..5, each set to 0
constexpr int kUsChoice = 1;

void Append(Bytes& out, const Bytes& packet) {
  out.insert(out.end(), packet.begin(), packet.end());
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

ManufactureCodes ReadManufactureCodes(const std::string& path, const PositionCodes& current) {
  ManufactureCodes m;
  m.codes = current;
  m.read = ReadPositionCodeFile(path, &m.codes);
  m.created =
      m.read.error == PositionFileError::kMissing || m.read.error == PositionFileError::kEmpty;
  if (m.created) {
    // A keyboard without a position-code file gets no key at any place.
    m.codes.fill(kNoKeyCode);
    m.writeFailed = !WritePositionCodeFile(path, m.codes, kPositionRoom);
  }
  return m;
}

ManufactureVerdicts SendManufactureSteps(Console& c, const std::string& codDir,
                                         const ManufactureHooks& hooks) {
  ManufactureVerdicts verdicts{};
  // One step is one transfer unit: the port is borrowed for it alone. A port that cannot be
  // borrowed fails the step.
  auto run = [&](int step, const auto& bytes) {
    if (hooks.begin) hooks.begin(step);
    keyboard::Verdict& v = verdicts[static_cast<std::size_t>(step)];
    std::string why;
    v = bytes(&why);
    if (v.result == keyboard::Result::kPortError) why = v.portError;
    if (!why.empty() && hooks.note) hooks.note(step, why);
    if (hooks.end) hooks.end(step, v.ok());
  };
  run(0,
      [&](std::string*) { return keyboard::SendDirectPackets(c.session, PositionCodeBytes(c)); });
  run(1, [&](std::string*) { return keyboard::SendDirectPackets(c.session, SettingBytes()); });
  run(2, [&](std::string* why) {
    if (!LoadCharacterTable(c, kUsChoice, codDir, why)) {
      // Without its table the keyboard type is not sent at all.
      keyboard::Verdict none;
      none.result = keyboard::Result::kStopped;
      return none;
    }
    return keyboard::SendDirectPackets(c.session, KeyboardTypeBytes(c));
  });
  return verdicts;
}

void RunManufacture(Console& c) {
  Screen& s = c.screen;
  const ManufactureCodes m = ReadManufactureCodes(kPositionCodeFile, c.positionCodes);
  if (!m.usable()) {
    ShowPositionFileRefused(c, m.read, "NOTHING IS PROGRAMMED.");
    return;
  }

  s.Normal();
  s.ResetWindow();
  s.Clear();
  if (m.writeFailed)
    s.WriteAt(17, kNoteCol, std::string(kPositionCodeFile) + " COULD NOT BE WRITTEN");
  c.positionCodes = m.codes;
  static constexpr int kRows[] = {10, 11, 12};
  static constexpr int kNoteRows[] = {14, 15, 16};
  ManufactureHooks hooks;
  hooks.begin = [&s](int step) {
    if (step == 0) s.WriteLineAt(10, 20, "1. NOW PROGRAMMING KEY-CODE TABLE");
    if (step == 1) s.WriteLineAt(11, 20, "2. NOW PROGRAMMING KEY CONFIG");
    if (step == 2) s.WriteAt(12, 20, "3. NOW PROGRAMMING KEYBOARD TYPE");
  };
  hooks.note = [&c](int step, const std::string& why) {
    // A missing table's text is the status text of the COD reader; a port's, its reason.
    ShowPortError(c, kNoteRows[step], kNoteCol, why);
  };
  hooks.end = [&s](int step, bool ok) {
    s.WriteAt(kRows[step], kResultCol, ok ? "PROGRAM OK  " : "PROGRAM FAIL");
    s.Present();
  };
  SendManufactureSteps(c, "", hooks);

  s.WriteLineAt(20, 22, "*** MANUFACTURE PROGRAMMING IS FINISHED ***");
  s.WriteLineAt(21, 22, "     < Press Any Key to Back Main >");
  s.Beep();
  WaitForKey(c);
}

}  // namespace tq780::console
