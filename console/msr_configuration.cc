#include "console/msr_configuration.h"

#include "console/cod_file.h"
#include "console/data_files.h"
#include "console/key_reader.h"
#include "console/line_input.h"
#include "console/screens.h"
#include "console/setting_step.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

struct KeyboardTypeChoice {
  int number;
  const char* file;
};

// Menu answers 1..4.
constexpr KeyboardTypeChoice kChoices[] = {
    {kTypeUs, kUsCodFile},
    {kTypeGr, "TQ780-GR.COD"},
    {kTypeFr, "TQ780-FR.COD"},
    {kTypeSp, "TQ780-SP.COD"},
};

// Reads the whole file before taking any of it, so a bad file leaves the table as it was
// and the keyboard untouched.
bool LoadTable(const Console& c, const KeyboardTypeChoice& choice, const std::string& dir,
               KeyboardType* type, std::string* status, std::string* problem = nullptr) {
  CodTable table;
  // "" is the console's data folders, the working folder first.
  const std::string path =
      dir.empty() ? FindDataFile(c.dataFolders, choice.file) : dir + "/" + choice.file;
  if (!ReadCodFile(path, &table, status, problem)) return false;
  type->number = choice.number;
  type->characters = table;
  return true;
}

void ShowCharacter(Console& c, const CodTable& characters, int character) {
  const int x = 2 * character;
  auto hex = [](std::int16_t v) { return Hex(static_cast<std::uint16_t>(v)); };
  c.screen.WriteAt(23, 10, "LOCATE CODE : " + Hex(static_cast<unsigned>(character)));
  c.screen.WriteAt(23, 29, "ATTR : " + hex(characters[x]));
  c.screen.WriteLineAt(23, 43, "CODE : " + hex(characters[x + 1]));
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
  const TypeTransfer sent = TransferKeyboardType(
      c, type, [&](int character) { ShowCharacter(c, type.characters, character); },
      [&c](int) { c.screen.WriteAt(25, 60, "STATUS:"); });
  if (!sent.portOpened) {
    c.screen.WriteAt(24, 1, sent.portError.substr(0, Screen::kCols));
    c.screen.WriteAt(25, 60, "STATUS:");
  }
  const bool failed = !sent.ok();
  if (failed) {
    c.screen.Write("PROGRAM FAIL");
    for (int i = 0; i < 3; ++i) c.screen.Beep();
  } else {
    c.screen.WriteAt(25, 60, "STATUS:");
    c.screen.Write("PROGRAM OK  ");
    c.screen.Beep();
  }
  c.link.linkFail = 0;
  PressAnyKey(c);
}

}  // namespace

const char* KeyboardTypeFile(int choice) { return kChoices[choice - 1].file; }

bool LoadCharacterTable(const Console& c, int choice, const std::string& dir, KeyboardType* type,
                        std::string* status, std::string* problem) {
  return LoadTable(c, kChoices[choice - 1], dir, type, status, problem);
}

TypeTransfer TransferKeyboardType(Console& c, const KeyboardType& type,
                                  const std::function<void(int)>& beforeFrame,
                                  const std::function<void(int)>& afterFrame) {
  TypeTransfer result;
  c.link.linkFail = 0;
  PortSession session(c.link.port());  // the type and its whole table are one transfer
  if (!session.ok()) {
    c.link.linkFail = 1;
    result.portOpened = false;
    result.portError = session.error();
    return result;
  }
  c.link.FrameBoundary();
  SendBytes(c, MakeSettingPacket(kSettingKeyboardType, type.number));
  result.typeRefused = c.link.linkFail != 0;
  for (int character = 0; character < 128; ++character) {
    c.link.FrameBoundary();
    if (beforeFrame) beforeFrame(character);
    const auto x = static_cast<std::size_t>(2 * character);
    SendBytes(c, MakeCharacterPairFrame(character, type.characters[x], type.characters[x + 1]));
    if (afterFrame) afterFrame(character);
    // The flag also holds a failure of the type packet or of an earlier frame.
    if (c.link.linkFail != 0) {
      result.failedCharacter = character;
      break;
    }
  }
  return result;
}

bool SelectKeyboardType(Console& c, KeyboardType* type, std::string* status, std::string* problem) {
  int answer;
  do {
    c.screen.Locate(20, 20);
    answer = InputNumber(c, "[1] U.S [2] GERMAN [3] FRENCH [4] SPANISH: ");
  } while (answer < 1 || answer > 4);
  const KeyboardTypeChoice& choice = kChoices[answer - 1];
  if (!LoadTable(c, choice, "", type, status, problem)) return false;
  c.screen.WriteLineAt(21, 20, std::string("OPEN ") + choice.file + " LOAD TO TQ780");
  return true;
}

bool LoadUsCharacterTable(const Console& c, KeyboardType* type, std::string* status) {
  return LoadTable(c, kChoices[0], "", type, status);
}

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
