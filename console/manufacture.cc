#include "console/manufacture.h"

#include <string>

#include "console/key_reader.h"
#include "console/msr_configuration.h"
#include "console/test_screen.h"
#include "protocol/controller_port.h"

namespace tq780::console {
namespace {

constexpr int kResultCol = 60;
constexpr int kNoteCol = 20;
constexpr int kDirectSettings = 6;  // setting ids 0..5, each set to 0
constexpr int kUsChoice = 1;
constexpr std::size_t kPacketSize = 5;  // every frame of the run is a 5-byte packet

void Append(Bytes& out, const Bytes& packet) {
  out.insert(out.end(), packet.begin(), packet.end());
}

// One step is one transfer unit: the port is borrowed for it alone. A port that cannot be
// borrowed fails the step.
bool SendStep(Console& c, const Bytes& bytes, std::string* portError) {
  PortSession session(c.link.port());
  if (!session.ok()) {
    c.link.linkFail = 1;
    *portError = session.error();
    return false;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % kPacketSize == 0) c.link.FrameBoundary();
    c.link.SendWithTrace(bytes[i]);
  }
  return true;
}

}  // namespace

Bytes PositionCodeBytes(const PositionCodes& codes) {
  Bytes out;
  for (int p = 0; p < kPositionCount; ++p) {
    Append(out, MakeDirectKeyPacket(p, codes[static_cast<std::size_t>(p)]));
  }
  return out;
}

Bytes SettingBytes() {
  Bytes out;
  for (int id = 0; id < kDirectSettings; ++id) Append(out, MakeDirectSettingPacket(id, 0));
  return out;
}

Bytes KeyboardTypeBytes(const KeyboardType& type) {
  Bytes out = MakeDirectSettingPacket(kSettingKeyboardType, type.number);
  for (int ch = 0; ch < 128; ++ch) {
    const auto x = static_cast<std::size_t>(2 * ch);
    Append(out, MakeDirectCharacterPacket(ch, type.characters[x], type.characters[x + 1]));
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

std::array<bool, kManufactureSteps> SendManufactureSteps(Console& c, const PositionCodes& codes,
                                                         const std::string& codDir,
                                                         const ManufactureHooks& hooks) {
  std::array<bool, kManufactureSteps> ok{};
  auto run = [&](int step, const auto& bytes) {
    if (hooks.begin) hooks.begin(step);
    c.link.linkFail = 0;
    std::string why;
    if (!bytes(&why) && hooks.note) hooks.note(step, why);
    ok[static_cast<std::size_t>(step)] = c.link.linkFail == 0;
    if (hooks.end) hooks.end(step, ok[static_cast<std::size_t>(step)]);
    c.link.linkFail = 0;
  };
  run(0, [&](std::string* why) { return SendStep(c, PositionCodeBytes(codes), why); });
  run(1, [&](std::string* why) { return SendStep(c, SettingBytes(), why); });
  run(2, [&](std::string* why) {
    KeyboardType us;
    if (!LoadCharacterTable(c, kUsChoice, codDir, &us, why)) {
      // Without its table the keyboard type is not sent at all.
      c.link.linkFail = 1;
      return false;
    }
    return SendStep(c, KeyboardTypeBytes(us), why);
  });
  return ok;
}

void RunManufacture(Console& c, PositionCodes& codes) {
  Screen& s = c.screen;
  const ManufactureCodes m = ReadManufactureCodes(kPositionCodeFile, codes);
  if (!m.usable()) {
    ShowPositionFileRefused(c, m.read, "NOTHING IS PROGRAMMED.");
    return;
  }

  s.Normal();
  s.ResetWindow();
  s.Clear();
  if (m.writeFailed)
    s.WriteAt(17, kNoteCol, std::string(kPositionCodeFile) + " COULD NOT BE WRITTEN");
  codes = m.codes;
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
  SendManufactureSteps(c, codes, "", hooks);

  s.WriteLineAt(20, 22, "*** MANUFACTURE PROGRAMMING IS FINISHED ***");
  s.WriteLineAt(21, 22, "     < Press Any Key to Back Main >");
  s.Beep();
  c.keys.WaitForKey();
}

}  // namespace tq780::console
