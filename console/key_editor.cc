#include "console/key_editor.h"

#include <utility>

#include "console/editor_menus.h"
#include "console/key_capture.h"
#include "console/key_map_commands.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "console/names.h"
#include "console/read_char.h"
#include "console/screens.h"

namespace tq780::console {
namespace {

constexpr std::uint8_t kEditorCommand = 0xD0;

// The editor cannot run without its picture: say which file is wanted and go back to the
// main menu. The key map stays as it is.
void LeaveWithoutForm(Console& c) {
  ShowLayoutFormFailure(c);
  c.screen.WriteAt(25, 25, "<Press any key to continue>");
  WaitForKey(c);
}

bool IsExtended(const std::string& key, int code) {
  return key.size() >= 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == code;
}

bool Is(const std::string& key, int ch) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) == ch;
}

}  // namespace

const std::array<SetToChoice, 6>& SetToChoices() {
  static const std::array<SetToChoice, 6> choices{{
      {{0x78, 0xF0, 0x78}, {"<F11>"}},
      {{0x07, 0xF0, 0x07}, {"<F12>"}},
      {{0x11, 0x78, 0xF0, 0x78, 0xF0, 0x11}, {"<Alt>", "<F11>"}},
      {{0x11, 0x07, 0xF0, 0x07, 0xF0, 0x11}, {"<Alt>", "<F12>"}},
      {{0x14, 0x78, 0xF0, 0x78, 0xF0, 0x14}, {"<Ctrl>", "<F11>"}},
      {{0x14, 0x07, 0xF0, 0x07, 0xF0, 0x14}, {"<Ctrl>", "<F12>"}},
  }};
  return choices;
}

std::string NextKey(Console& c) {
  if (!c.typeAhead.empty()) return std::exchange(c.typeAhead, std::string());
  c.screen.Present();
  for (;;) {
    std::string key = c.keys.ReadKey(true);
    if (!key.empty()) return key;
  }
}

void ClearKeyCodes(Console& c, int keyNumber) {
  KeySlot& slot = c.keyMap[static_cast<std::size_t>(keyNumber)];
  for (int j = 0; j <= 65; ++j) slot.codes[static_cast<std::size_t>(j)] = 0;
}

void RunSetToMenu(Console& c) {
  Screen& s = c.screen;
  for (;;) {
    s.ClearRows(19, 22);
    s.WriteAt(19, 2, "Set To : [1] Function Key F11");
    s.WriteAt(20, 2, "         [2] Function Key F12 ");
    s.WriteAt(21, 2, "         [3] ALT + F11");
    s.WriteAt(19, 35, "[4] ALT + F12");
    s.WriteAt(20, 35, "[5] CTRL + F11");
    s.WriteAt(21, 35, "[6] CTRL + F12");
    s.WriteAt(22, 12, "Select :");
    const std::string key = NextKey(c);
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '6') {
      const SetToChoice& choice = SetToChoices()[static_cast<std::size_t>(key[0] - '1')];
      const int n = c.selected + 1;
      ClearKeyCodes(c, n);
      KeySlot& slot = c.keyMap[static_cast<std::size_t>(n)];
      slot.codes[0] = static_cast<std::int16_t>(choice.codes.size());
      for (std::size_t i = 0; i < choice.codes.size(); ++i) slot.codes[i + 1] = choice.codes[i];
      SetStrokeCount(slot, static_cast<int>(choice.names.size()));
      for (std::size_t i = 0; i < choice.names.size(); ++i) slot.names[i + 1] = choice.names[i];
      break;
    }
    if (Is(key, kKeyEsc)) break;
  }
  ShowSelectedKey(c);
}

void RunKeyCodeEditor(Console& c) {
  if (!DrawLayoutScreen(c)) {
    LeaveWithoutForm(c);
    return;
  }
  c.selected = 0;
  c.previous = 0;
  c.link.WriteControllerCommand(kEditorCommand);
  FlushKeyboard(c.keys);
  c.typeAhead.clear();
  for (;;) {
    if (c.layoutFormMissing) {
      LeaveWithoutForm(c);
      return;
    }
    ShowSelectedKey(c);
    const std::string key = NextKey(c);
    if (Is(key, kKeyEnter)) {
      RunSetToMenu(c);
    } else if (Is(key, kKeyF11)) {
      CaptureKeyCodes(c);
      if (DrawLayoutScreen(c)) {
        ShowSelectedKey(c);
        ShowStatusMessage(c, "EDIT OK         ");
      }
    } else if (IsExtended(key, kExtUp)) {
      MoveSelection(c, Direction::kUp);
    } else if (IsExtended(key, kExtDown)) {
      MoveSelection(c, Direction::kDown);
    } else if (IsExtended(key, kExtLeft)) {
      MoveSelection(c, Direction::kLeft);
    } else if (IsExtended(key, kExtRight)) {
      MoveSelection(c, Direction::kRight);
    } else if (Is(key, kKeyF1)) {
      LoadDefaultKeyMap(c);
    } else if (Is(key, kKeyF1 + 1)) {
      LoadKeyMap(c);
    } else if (Is(key, kKeyF1 + 3)) {
      RunClearMenu(c);
    } else if (Is(key, kKeyF1 + 2)) {
      SaveKeyMap(c);
    } else if (Is(key, kKeyF1 + 4)) {
      RunProgramMenu(c);
    } else if (Is(key, kKeyEsc)) {
      return;
    }
  }
}

}  // namespace tq780::console
