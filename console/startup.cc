#include "console/startup.h"

#include <sstream>
#include <utility>

#include "console/data_items.h"
#include "keyboard/data_files.h"
#include "keyboard/set1_codes.h"
#include "protocol/input_file.h"
#include "protocol/printable.h"

namespace tq780::console {
namespace {

// Set-1 make code -> sequence row; every code not in the set-1 table is 0. For most keys the
// row is the key's set-2 make code; the console's own rows are these: both shifts give 12,
// keypad * gives 37 and F7 gives 02.
constexpr keyboard::Set1Code kConsoleRows[] = {{0x36, 0x12}, {0x37, 0x37}, {0x41, 0x02}};

// Bit of the shift-status word -> sequence row; bits 2..7 and 16..20 have no key. Rows 13,
// 17 and 10 are the right-hand Shift, Ctrl and Alt, which no set-1 code gives.
constexpr std::pair<int, int> kModifierRows[] = {
    {0, 0x13},  {1, 0x12},  {8, 0x14},  {9, 0x11},  {10, 0x17},
    {11, 0x10}, {12, 0x7E}, {13, 0x77}, {14, 0x58}, {15, 0x70},
};

struct FileResult {
  bool ok = false;
  std::string message;  // when it cannot be used, or when an item overflows
};

// Finds `name` in the console's data folders and reads its rows into `table`; a short file
// leaves its failure text on the screen.
template <typename Table>
FileResult LoadSequenceFile(Console& c, const char* name, int entries, Table& table) {
  const std::string path = keyboard::FindDataFile(c.dataFolders, name);
  const FileRead file = ReadRegularFile(path, kDataFileLimit);
  if (file.result == FileRead::kMissing && c.dataFolders.size() > 1) {
    return {false, std::string("cannot open ") + name + ": it is not in " +
                       keyboard::DescribeDataFolders(c.dataFolders)};
  }
  if (file.result != FileRead::kOk) {
    // The folder where it was found (or the first, where it was looked for first).
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return {false, std::string("cannot open ") + name + " in " +
                       keyboard::DescribeDataFolders({folder}) + ": " + file.reason};
  }
  std::istringstream in(file.text);
  const SequenceLoad load = ReadSequenceRows(
      in, entries, [&](int row, int entry, std::int16_t v) { table[row][entry] = v; });
  switch (load.result) {
    case SequenceLoad::kOk:
      return {true, ""};
    case SequenceLoad::kOverflow:
      return {false, std::string(name) + ": item " + std::to_string(load.items) + " (line " +
                         std::to_string(load.line) + ", \"" + Printable(load.item) +
                         "\") does not fit a 16-bit number (-32768..32767)"};
    case SequenceLoad::kShort:
      break;
  }
  Screen& s = c.screen;
  s.Beep();
  s.Clear();
  s.WriteLineAt(1, 1, std::string("LOAD ") + name + " FILE FAILURE.");
  return {false, ""};
}

}  // namespace

void FillTranslationTables(Tables& t) {
  t.set1.fill(0);
  for (const auto& [code, row] : keyboard::kSet1Codes) t.set1[code] = row;
  for (const auto& [code, row] : kConsoleRows) t.set1[code] = row;
  t.modifier.fill(0);
  for (const auto& [bit, row] : kModifierRows) t.modifier[bit] = static_cast<std::int16_t>(row);
}

void SetUpKeyMap(KeyMap& keyMap) {
  for (std::size_t k = 1; k < keyMap.size(); ++k) {
    KeySlot& slot = keyMap[k];
    slot.codes.fill(0);
    slot.codes[1] = kEndMarkerEntry;
    for (std::string& n : slot.names) n.clear();
  }
}

SequenceLoad ReadSequenceRows(std::istream& in, int entries,
                              const std::function<void(int, int, std::int16_t)>& store) {
  ItemReader reader(in);
  SequenceLoad load;
  for (int row = 0; row < kSequenceRows; ++row) {
    for (int entry = 1; entry <= entries; ++entry) {
      if (reader.AtEnd()) {
        load.result = SequenceLoad::kShort;
        return load;
      }
      const std::string text = reader.Next();
      load.items = reader.count();
      const ItemValue v = ParseItem(text);
      if (v.overflow) {
        load.result = SequenceLoad::kOverflow;
        load.line = reader.line();
        load.item = text;
        return load;
      }
      store(row, entry, v.value);
    }
  }
  return load;
}

StartupResult StartUp(Console& c, Screens& screens, const std::string& dir) {
  c.dataFolders = {dir};
  return StartUp(c, screens);
}

StartupResult StartUp(Console& c, Screens& screens) {
  // The scan-code name table was built with the Console.
  Tables& tables = screens.keystrokes.tables;
  FillTranslationTables(tables);
  FileResult r = LoadSequenceFile(c, "MAKE.DAT", kMakeEntries, tables.make);
  if (r.ok) r = LoadSequenceFile(c, "BREAK.DAT", kBreakEntries, tables.brk);
  if (!r.ok) return {false, r.message};
  SetUpKeyMap(screens.editor.keyMap);
  return {};
}

}  // namespace tq780::console
