#include "console/startup.h"

#include <sstream>
#include <utility>

#include "console/data_files.h"
#include "console/data_items.h"
#include "protocol/input_file.h"
#include "protocol/printable.h"

namespace tq780::console {
namespace {

// Set-1 make code -> sequence row; every entry not listed is 0. For most keys the row is the
// key's set-2 make code; both shifts give 12, keypad * gives 37 and F7 gives 02.
constexpr std::pair<int, int> kSet1Rows[] = {
    {0x01, 0x76}, {0x02, 0x16}, {0x03, 0x1E}, {0x04, 0x26}, {0x05, 0x25}, {0x06, 0x2E},
    {0x07, 0x36}, {0x08, 0x3D}, {0x09, 0x3E}, {0x0A, 0x46}, {0x0B, 0x45}, {0x0C, 0x4E},
    {0x0D, 0x55}, {0x0E, 0x66}, {0x0F, 0x0D}, {0x10, 0x15}, {0x11, 0x1D}, {0x12, 0x24},
    {0x13, 0x2D}, {0x14, 0x2C}, {0x15, 0x35}, {0x16, 0x3C}, {0x17, 0x43}, {0x18, 0x44},
    {0x19, 0x4D}, {0x1A, 0x54}, {0x1B, 0x5B}, {0x1C, 0x5A}, {0x1D, 0x14}, {0x1E, 0x1C},
    {0x1F, 0x1B}, {0x20, 0x23}, {0x21, 0x2B}, {0x22, 0x34}, {0x23, 0x33}, {0x24, 0x3B},
    {0x25, 0x42}, {0x26, 0x4B}, {0x27, 0x4C}, {0x28, 0x52}, {0x29, 0x0E}, {0x2A, 0x12},
    {0x2B, 0x5D}, {0x2C, 0x1A}, {0x2D, 0x22}, {0x2E, 0x21}, {0x2F, 0x2A}, {0x30, 0x32},
    {0x31, 0x31}, {0x32, 0x3A}, {0x33, 0x41}, {0x34, 0x49}, {0x35, 0x4A}, {0x36, 0x12},
    {0x37, 0x37}, {0x38, 0x11}, {0x39, 0x29}, {0x3A, 0x58}, {0x3B, 0x05}, {0x3C, 0x06},
    {0x3D, 0x04}, {0x3E, 0x0C}, {0x3F, 0x03}, {0x40, 0x0B}, {0x41, 0x02}, {0x42, 0x0A},
    {0x43, 0x01}, {0x44, 0x09}, {0x45, 0x77}, {0x46, 0x7E}, {0x47, 0x6C}, {0x48, 0x75},
    {0x49, 0x7D}, {0x4A, 0x7B}, {0x4B, 0x6B}, {0x4C, 0x73}, {0x4D, 0x74}, {0x4E, 0x79},
    {0x4F, 0x69}, {0x50, 0x72}, {0x51, 0x7A}, {0x52, 0x70}, {0x53, 0x71}, {0x57, 0x78},
    {0x58, 0x07},
};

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
  const std::string path = FindDataFile(c.dataFolders, name);
  const FileRead file = ReadRegularFile(path, kDataFileLimit);
  if (file.result == FileRead::kMissing && c.dataFolders.size() > 1) {
    return {false, std::string("cannot open ") + name + ": it is not in " +
                       DescribeDataFolders(c.dataFolders)};
  }
  if (file.result != FileRead::kOk) {
    // The folder where it was found (or the first, where it was looked for first).
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return {false, std::string("cannot open ") + name + " in " + DescribeDataFolders({folder}) +
                       ": " + file.reason};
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
  for (const auto& [code, row] : kSet1Rows) t.set1[code] = static_cast<std::int16_t>(row);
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
  c.link.linkFail = 0;
  c.link.sendSlot = 0;
  return {};
}

}  // namespace tq780::console
