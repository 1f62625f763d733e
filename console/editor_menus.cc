/*
 * Each menu draws its choices, waits for one key and acts on "1" or "2"; any other key aborts.
 * Clearing changes the key map in the Editor directly, while programming hands the chosen scope to
 * the download. Both redraw the editor before they return, and a closing message written here
 * comes after that redraw.
 */
#include "console/editor_menus.h"

#include "console/key_download.h"
#include "console/key_editor.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"

namespace tq780::console {
namespace {

// The loop empties names[0] as well, so the stroke count is set after it.
void ClearStrokeNames(KeySlot& slot) {
  for (std::string& name : slot.names) name.clear();
  SetStrokeCount(slot, 0);
}

// Rows 21 to 23 of a menu; the cursor stays visible after the last line while it waits.
void WriteMenu(Console& c, const char* all, const char* one, const char* abort) {
  Screen& s = c.screen;
  s.WriteLineAt(21, 1, all);
  s.WriteAt(22, 1, one);
  s.Locate(23, 1);
  s.ShowCursor(true);
  s.Write(abort);
}

}  // namespace

void ClearAllKeys(KeyMap& keyMap) {
  for (int key = 1; key <= 84; ++key) {
    KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    ClearKeyCodes(slot);
    ClearStrokeNames(slot);
  }
}

void RunClearMenu(Console& c, Editor& e) {
  RedrawEditor(c, e);
  ShowStatusMessage(c, "CLEAR          ");
  // Row 23 is not blanked here, so text to the right of the 32-character prompt stays on the
  // screen.
  c.screen.ClearRows(19, 22);
  WriteMenu(c, "[1] CLEAR ALL MAP.", "[2] CLEAR SPECIFIC KEY.", "[3] ABORT TO CLEAR KEY.  SELECT:");
  const std::string key = c.keys.NextKey();
  const char* message = "ABORT CLEAR   ";
  if (key == "1") {
    ClearAllKeys(e.keyMap);
    message = "CLEAR ALL OK   ";
  } else if (key == "2") {
    // Positions run from 0 and keys from 1: position 11 is key 12.
    KeySlot& slot = e.keyMap[static_cast<std::size_t>(e.selected + 1)];
    ClearKeyCodes(slot);
    ClearStrokeNames(slot);
    message = "CLEAR KEY OK   ";
  }
  RedrawEditor(c, e);
  ShowStatusMessage(c, message);
}

void RunProgramMenu(Console& c, Editor& e) {
  ShowStatusMessage(c, "PROGRAM        ");
  c.screen.ClearRows(19, 23);
  WriteMenu(c, "[1] PROGRAM ALL MAP.", "[2] PROGRAM SPECIFIC KEY.",
            "[3] ABORT TO PROGRAM KEY.  SELECT:");
  const std::string key = c.keys.NextKey();
  c.screen.ClearRows(19, 23);
  if (key == "1" || key == "2") {
    DownloadKeyCodes(c, e, key == "1" ? DownloadScope::kAllKeys : DownloadScope::kSelectedKey);
    RedrawEditor(c, e);
    // The abort message below must not follow a download, so this path ends here.
    return;
  }
  RedrawEditor(c, e);
  ShowStatusMessage(c, "ABORT PROGRAM ");
}

}  // namespace tq780::console
