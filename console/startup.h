// The console's start-up: the translation tables, the make and break sequence tables read
// from MAKE.DAT and BREAK.DAT, and the empty key map.
#pragma once

#include <functional>
#include <istream>
#include <string>

#include "console/console.h"
#include "console/editor.h"
#include "console/keystrokes.h"
#include "console/screens.h"

namespace tq780::console {

inline constexpr int kSequenceRows = 127;  // rows 0..126 come from the files
inline constexpr int kMakeEntries = 4;
inline constexpr int kBreakEntries = 6;
inline constexpr std::int16_t kEndMarkerEntry = 0xF7;

// The set-1 translation table and the modifier translation table.
void FillTranslationTables(Tables& t);

// The key map of a fresh start: every slot 1..128 with code count 0, the end marker in
// entry 1, everything else 0 and no stroke names.
void SetUpKeyMap(KeyMap& keyMap);

struct SequenceLoad {
  enum Result { kOk, kShort, kOverflow } result = kOk;
  int items = 0;     // items read
  int line = 0;      // line of the item that overflowed
  std::string item;  // its text
};

// Reads rows 0..126 with `entries` items each, in order, handing each value to `store`
// (row, entry 1..entries, value). Stops at the first item that overflows, or at the end of
// the file before the last item.
SequenceLoad ReadSequenceRows(std::istream& in, int entries,
                              const std::function<void(int, int, std::int16_t)>& store);

struct StartupResult {
  bool ok = true;
  // When start-up fails: a one-line message for the operator, or empty when the console's
  // own failure text is on the screen ("LOAD MAKE.DAT FILE FAILURE.").
  std::string message;
};

// Runs the start-up steps on the files found in the console's data folders: the screens'
// keystroke tables and a fresh key map. A short file writes its failure text on the screen,
// after a beep; a file that cannot be opened or an item that overflows gives a message naming
// the file (and the item).
StartupResult StartUp(Console& c, Screens& screens);

// StartUp with `dir` as the only data folder.
StartupResult StartUp(Console& c, Screens& screens, const std::string& dir);

}  // namespace tq780::console
