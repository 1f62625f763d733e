#include "console/key_map_commands.h"

#include "console/key_reader.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "console/line_input.h"
#include "console/names.h"
#include "keyboard/data_files.h"
#include "layout/key_map_file.h"

namespace tq780::console {
namespace {

// Strips spaces at both ends but no other blanks. For "  mine.KEY  " the first character kept is
// at 2 and the last at 9, so 8 characters are copied.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A file that could not be used: the text stays until the operator has seen it, then the
// editor comes back with the key map untouched.
void ShowFileFailure(Console& c, Editor& e, const std::string& what, const std::string& name) {
  Screen& s = c.screen;
  s.Beep();
  s.Normal();
  s.Clear();
  s.WriteLineAt(1, 1, what + " " + name + " FILE FAILURE.");
  s.WriteAt(25, 25, "<Press any key to continue>");
  c.keys.WaitForKey();
  RedrawEditor(c, e);
}

void SetSingleName(KeySlot& slot, const std::string& name) {
  SetStrokeCount(slot, 1);
  slot.names[1] = name;
}

}  // namespace

std::string AskFileName(Console& c) {
  c.screen.WriteAt(23, 1, "KEYIN KEYCODE FILENAME [TQ780-U.KEY] : ");
  std::string name = Trim(ReadLine(c));
  if (name.empty()) {
    name = layout::kUserKeyMapFile;
    // The prompt is 39 characters long, so column 40 is where the typed name would have stood.
    c.screen.WriteLineAt(23, 40, name);
  }
  return name;
}

void LoadDefaultKeyMap(Console& c, Editor& e) {
  layout::KeyMapImage image;
  // The default map is looked for in the data folders, while LoadKeyMap takes the typed name as it
  // is. An absent file counts as a failure here, not as "FILE NOT FOUND".
  if (layout::ReadKeyMapFile(keyboard::FindDataFile(c.dataFolders, layout::kDefaultKeyMapFile),
                             &image) != layout::KeyMapRead::kOk) {
    ShowFileFailure(c, e, "LOAD", layout::kDefaultKeyMapFile);
    return;
  }
  layout::ImageToKeyMap(image, e.keyMap);
  // Each key gets one name, taken from its first code: 1C gives "A". The count is not looked at,
  // so a key with count 0 is named as well. The corrections below must follow this loop, which
  // would overwrite their names.
  for (int key = 1; key <= 84; ++key) {
    KeySlot& slot = e.keyMap[static_cast<std::size_t>(key)];
    SetSingleName(slot, LookupKeyName(c, Hex(static_cast<unsigned>(slot.codes[1]) & 0xFF)));
  }
  // Key 28 carries two strokes, and keys 71 and 78 always carry F11 and F12.
  KeySlot& k28 = e.keyMap[28];
  SetStrokeCount(k28, 2);
  k28.names[2] = "0";
  const std::pair<int, std::int16_t> fixed[] = {{71, 0x78}, {78, 0x07}};
  for (const auto& [key, code] : fixed) {
    KeySlot& slot = e.keyMap[static_cast<std::size_t>(key)];
    // The count of 3 ends the string here. Entries from 4 on keep what the file had.
    slot.codes[0] = 3;
    slot.codes[1] = code;
    slot.codes[2] = 0xF0;
    slot.codes[3] = code;
    SetSingleName(slot, code == 0x78 ? "<F11>" : "<F12>");
  }
  RedrawEditor(c, e);
  ShowStatusMessage(c, "LOAD OK         ");
}

void LoadKeyMap(Console& c, Editor& e) {
  const std::string name = AskFileName(c);
  // A bare name is looked for as the data files are (the working folder first, then the
  // user's and the installed data), so the installed map loads from any folder; a path is
  // taken as it stands. A save always writes the working folder's file.
  const std::string path =
      name.find('/') == std::string::npos ? keyboard::FindDataFile(c.dataFolders, name) : name;
  layout::KeyMapImage image;
  switch (layout::ReadKeyMapFile(path, &image)) {
    case layout::KeyMapRead::kAbsent:
      RedrawEditor(c, e);
      ShowStatusMessage(c, "FILE NOT FOUND");
      return;
    case layout::KeyMapRead::kFailed:
      ShowFileFailure(c, e, "LOAD", name);
      return;
    case layout::KeyMapRead::kOk:
      break;
  }
  layout::ImageToKeyMap(image, e.keyMap);
  RedrawEditor(c, e);
  BuildKeyNames(c.nameTable, e.keyMap);
  ShowStatusMessage(c, "LOAD OK         ");
}

void SaveKeyMap(Console& c, Editor& e) {
  const std::string name = AskFileName(c);
  if (!layout::WriteKeyMapFile(name, layout::KeyMapToImage(e.keyMap))) {
    ShowFileFailure(c, e, "SAVE", name);
    return;
  }
  RedrawEditor(c, e);
  ShowStatusMessage(c, "SAVE OK       ");
}

}  // namespace tq780::console
