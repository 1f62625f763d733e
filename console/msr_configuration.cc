#include "console/msr_configuration.h"

#include <algorithm>
#include <string>

#include "console/key_reader.h"
#include "console/line_input.h"
#include "console/screens.h"
#include "console/setting_step.h"
#include "keyboard/cod_file.h"
#include "keyboard/data_files.h"
#include "protocol/frames.h"
#include "protocol/numbers.h"

namespace tq780::console {
namespace {

// Reads the whole file before taking any of it, so a bad file leaves the table as it was
// and the keyboard untouched.
bool LoadTable(const Console& c, int choice, const std::string& dir, KeyboardType* type,
               std::string* status, std::string* problem = nullptr) {
  keyboard::CodTable table;
  // "" is the console's data folders, the working folder first.
  if (!keyboard::ReadKeyboardTypeTable(choice, dir, c.dataFolders, &table, status, problem))
    return false;
  // Number and characters change together, so a transfer cannot pair one type's number with
  // another's table.
  type->number = keyboard::KeyboardTypeNumber(choice);
  type->characters = table;
  return true;
}

void ShowCharacter(Console& c, const keyboard::CodTable& characters, int character) {
  // Each character has two neighbouring entries, attribute then code: character 65 reads entries
  // 130 and 131.
  const int x = 2 * character;
  auto hex = [](std::int16_t v) { return Hex(static_cast<std::uint16_t>(v)); };
  c.screen.WriteAt(23, 10, "LOCATE CODE : " + Hex(static_cast<unsigned>(character)));
  c.screen.WriteAt(23, 29, "ATTR : " + hex(characters[x]));
  c.screen.WriteLineAt(23, 43, "CODE : " + hex(characters[x + 1]));
}

// The keyboard type packet and the 128 character pair frames as one transfer.
keyboard::TypeVerdict TransferKeyboardType(Console& c, const KeyboardType& type,
                                           const std::function<void(int)>& beforeFrame,
                                           const std::function<void(int)>& afterFrame) {
  return keyboard::SendKeyboardType(c.session, type.number, type.characters, beforeFrame,
                                    afterFrame);
}

// At most 49 characters: the link's "OUT :" stands at column 50 of the same row.
std::string TypeFailureLine(const keyboard::TypeVerdict& sent) {
  if (sent.typeRefused) return "TYPE NOT ACCEPTED: KEYBOARD TYPE UNCHANGED";
  const int stored = std::max(sent.failedCharacter, 0);
  return "TYPE SET; CHAR " + Hex2(static_cast<unsigned>(stored)) + " NOT ACCEPTED, " +
         std::to_string(stored) + "/128 STORED";
}

void KeyboardTypeStep(Console& c) {
  KeyboardType type;
  std::string status, problem;
  if (!SelectKeyboardType(c, &type, &status, &problem)) {
    // Under the prompt, where the OPEN line would stand: what the reader found wrong.
    c.screen.WriteAt(22, 20, problem.substr(0, Screen::kCols - 20 + 1));
    c.screen.WriteAt(25, 60, status);
    for (int i = 0; i < 3; ++i) c.screen.Beep();
    PressAnyKey(c);
    return;
  }
  const keyboard::TypeVerdict sent = TransferKeyboardType(
      c, type, [&](int character) { ShowCharacter(c, type.characters, character); },
      [&c](int) { c.screen.WriteAt(25, 60, "STATUS:"); });
  if (sent.verdict.result == keyboard::Result::kPortError) {
    c.screen.WriteAt(24, 1, sent.verdict.portError.substr(0, Screen::kCols));
    c.screen.WriteAt(25, 60, "STATUS:");
  }
  const bool failed = !sent.ok();
  if (failed && sent.verdict.result != keyboard::Result::kPortError) {
    // Whether the keyboard's type changed, and how much of its table it took, which
    // "PROGRAM FAIL" alone does not tell.
    c.screen.WriteAt(24, 1, TypeFailureLine(sent));
    c.screen.WriteAt(25, 60, "STATUS:");  // where the verdict follows
  }
  if (failed) {
    c.screen.Write("PROGRAM FAIL");
    for (int i = 0; i < 3; ++i) c.screen.Beep();
  } else {
    c.screen.WriteAt(25, 60, "STATUS:");
    c.screen.Write("PROGRAM OK  ");
    c.screen.Beep();
  }
  PressAnyKey(c);
}

}  // namespace

// Opens the file-local loader to other callers under the same rule: when it returns false, `*type`
// is unchanged.
bool LoadCharacterTable(const Console& c, int choice, const std::string& dir, KeyboardType* type,
                        std::string* status, std::string* problem) {
  return LoadTable(c, choice, dir, type, status, problem);
}

// Returns false only when the table cannot be loaded; a number outside 1 to 4 is asked for again.
bool SelectKeyboardType(Console& c, KeyboardType* type, std::string* status, std::string* problem) {
  int answer;
  do {
    // InputNumber takes its place from the cursor, and the previous answer's Enter has moved that
    // on, so it is set on every pass.
    c.screen.Locate(20, 20);
    answer = InputNumber(c, "[1] U.S [2] GERMAN [3] FRENCH [4] SPANISH: ");
  } while (answer < 1 || answer > 4);
  // Loaded before the OPEN line is written, so that line appears only for a table that was really
  // read.
  if (!LoadTable(c, answer, "", type, status, problem)) return false;
  c.screen.WriteLineAt(
      21, 20, std::string("OPEN ") + keyboard::KeyboardTypeFile(answer) + " LOAD TO TQ780");
  return true;
}

// No `problem` is passed on, so the caller learns of a failure through the status text alone.
bool LoadUsCharacterTable(const Console& c, KeyboardType* type, std::string* status) {
  return LoadTable(c, keyboard::kUsChoice, "", type, status);
}

// Choices 1 to 3 come back to a freshly drawn menu. Choice 4 leaves at once, and a key that is no
// choice leaves too, after a beep.
void RunMsrConfiguration(Console& c) {
  for (;;) {
    c.screen.Clear();
    c.screen.WriteLineAt(7, 20, "***** MAGNETIC STRIPE READER CONFIGURATION *****");
    c.screen.WriteLineAt(10, 25, "[1]  MSR ADD SS/ES");
    c.screen.WriteLineAt(12, 25, "[2]  MSR ADD CARRIAGE RETURN (CR)");
    c.screen.WriteLineAt(14, 25, "[3]  SET KEYBOARD TYPE");
    c.screen.WriteLineAt(16, 25, "[4]  BACK TO MAIN MENU");
    c.screen.Locate(1, 1);
    c.screen.ShowCursor(false);
    switch (c.keys.ReadChar()) {
      case '1':
        RunOnOffStep(c, 18, 40, "MSR ADD SS/ES (1)ON or (2)OFF : ", kSettingSentinels);
        break;
      case '2':
        RunOnOffStep(c, 18, 40, "MSR ADD CR (1)ON or (2)OFF : ", kSettingCarriageReturn);
        break;
      case '3':
        KeyboardTypeStep(c);
        break;
      case '4':
        return;
      default:
        c.screen.Beep();
        return;
    }
  }
}

}  // namespace tq780::console
