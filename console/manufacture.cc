/*
 * Reads the position-code file and, if it is usable, hands the codes to
 * keyboard::SendManufactureSteps, which runs the three steps and reports back through hooks that
 * draw each step's line, reason and result. The character table reaches the run through a
 * callback, so a failed load counts as a failure of the step and not of the whole run.
 */
#include "console/manufacture.h"

#include <string>

#include "console/key_reader.h"
#include "console/msr_configuration.h"
#include "console/test_screen.h"
#include "keyboard/manufacture.h"

namespace tq780::console {
namespace {

constexpr int kResultCol = 60;
constexpr int kNoteCol = 20;

// The run reads the U.S. table into `us`, which holds it while the step sends it.
keyboard::TableSource UsTable(const Console& c, const std::string& dir, KeyboardType& us) {
  // On success `*table` is a view into `us`, not a copy, so the caller's `us` has to outlive the
  // sending.
  return [&c, dir, &us](std::span<const std::int16_t>* table, std::string* why) {
    if (!LoadCharacterTable(c, keyboard::kUsChoice, dir, &us, why)) return false;
    *table = us.characters;
    return true;
  };
}

}  // namespace

void RunManufacture(Console& c, keyboard::PositionCodes& codes) {
  Screen& s = c.screen;
  const keyboard::ManufactureCodes m =
      keyboard::ReadManufactureCodes(keyboard::kPositionCodeFile, codes);
  if (!m.usable()) {
    ShowPositionFileRefused(c, m.read, "NOTHING IS PROGRAMMED.");
    return;
  }

  s.Normal();
  s.ResetWindow();
  s.Clear();
  if (m.writeFailed)
    s.WriteAt(17, kNoteCol, std::string(keyboard::kPositionCodeFile) + " COULD NOT BE WRITTEN");
  // Taken over only now: after a refused file the caller's codes are still what they were.
  codes = m.codes;
  // Indexed by step, 0 to 2: step 1 has its result on row 11 and its reason on row 15.
  static constexpr int kRows[] = {10, 11, 12};
  static constexpr int kNoteRows[] = {14, 15, 16};
  keyboard::ManufactureHooks hooks;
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
  KeyboardType us;
  keyboard::SendManufactureSteps(c.session, codes, UsTable(c, "", us), hooks);

  s.WriteLineAt(20, 22, "*** MANUFACTURE PROGRAMMING IS FINISHED ***");
  s.WriteLineAt(21, 22, "     < Press Any Key to Back Main >");
  s.Beep();
  c.keys.WaitForKey();
}

}  // namespace tq780::console
