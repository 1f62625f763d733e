#include "console/editor_menus.h"

#include "console/key_download.h"
#include "console/key_editor.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"

namespace tq780::console {
namespace {

void ClearStrokeNames(KeySlot& slot) {
  for (std::string& name : slot.names) name.clear();
  SetStrokeCount(slot, 0);
}

void Redraw(Console& c) {
  if (DrawLayoutScreen(c)) ShowSelectedKey(c);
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

void ClearAllKeys(Console& c) {
  for (int key = 1; key <= 84; ++key) {
    ClearKeyCodes(c, key);
    ClearStrokeNames(c.keyMap[static_cast<std::size_t>(key)]);
  }
}

void RunClearMenu(Console& c) {
  Redraw(c);
  ShowStatusMessage(c, "CLEAR          ");
  c.screen.ClearRows(19, 22);
  WriteMenu(c, "[1] CLEAR ALL MAP.", "[2] CLEAR SPECIFIC KEY.", "[3] ABORT TO CLEAR KEY.  SELECT:");
  const std::string key = NextKey(c);
  const char* message = "ABORT CLEAR   ";
  if (key == "1") {
    ClearAllKeys(c);
    message = "CLEAR ALL OK   ";
  } else if (key == "2") {
    ClearKeyCodes(c, c.selected + 1);
    ClearStrokeNames(c.keyMap[static_cast<std::size_t>(c.selected + 1)]);
    message = "CLEAR KEY OK   ";
  }
  Redraw(c);
  ShowStatusMessage(c, message);
}

void RunProgramMenu(Console& c) {
  ShowStatusMessage(c, "PROGRAM        ");
  c.screen.ClearRows(19, 23);
  WriteMenu(c, "[1] PROGRAM ALL MAP.", "[2] PROGRAM SPECIFIC KEY.",
            "[3] ABORT TO PROGRAM KEY.  SELECT:");
  const std::string key = NextKey(c);
  c.screen.ClearRows(19, 23);
  if (key == "1" || key == "2") {
    DownloadKeyCodes(c, key == "1" ? DownloadScope::kAllKeys : DownloadScope::kSelectedKey);
    Redraw(c);
    return;
  }
  Redraw(c);
  ShowStatusMessage(c, "ABORT PROGRAM ");
}

}  // namespace tq780::console
