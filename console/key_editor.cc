/*
 * Runs the key-code editor as one loop: it shows the selected key, reads one key, and then moves
 * the selection, runs a command on the key map held in the Editor, or leaves. The selection counts
 * from 0 while the key map's slots count from 1, so the Set To menu and the capture both work on
 * slot selected + 1. The layout form has to be drawn before the loop starts. If the redraw after a
 * capture fails, formMissing is set and the next pass ends the loop.
 */
#include "console/key_editor.h"

#include "console/editor_menus.h"
#include "console/key_capture.h"
#include "console/key_map_commands.h"
#include "console/key_reader.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "console/names.h"
#include "console/screens.h"

namespace tq780::console {
namespace {

constexpr std::uint8_t kEditorCommand = 0xD0;

// The editor cannot run without its picture: say which file is wanted and go back to the
// main menu. The key map stays as it is.
void LeaveWithoutForm(Console& c) {
  ShowLayoutFormFailure(c.screen);
  c.screen.WriteAt(25, 25, "<Press any key to continue>");
  c.keys.WaitForKey();
}

bool IsExtended(const std::string& key, int code) {
  return key.size() >= 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == code;
}

// The size test keeps empty strings and two-character extended keys from matching. Through the
// cast F1's character 171 compares as 171, not as -85 where char is signed.
bool Is(const std::string& key, int ch) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) == ch;
}

}  // namespace

const std::array<SetToChoice, 6>& SetToChoices() {
  // F0 marks the code after it as a release. Choice 3 presses Alt (11), presses F11 (78), releases
  // F11 (F0 78) and releases Alt (F0 11): six codes but two strokes, hence two names.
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

void ClearKeyCodes(KeySlot& slot) {
  for (int j = 0; j <= 65; ++j) slot.codes[static_cast<std::size_t>(j)] = 0;
}

void RunSetToMenu(Console& c, Editor& e) {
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
    const std::string key = c.keys.NextKey();
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '6') {
      const SetToChoice& choice = SetToChoices()[static_cast<std::size_t>(key[0] - '1')];
      KeySlot& slot = e.keyMap[static_cast<std::size_t>(e.selected + 1)];
      // Needed when the new string is shorter: a 20-code string replaced by choice 1 would
      // otherwise keep its old codes from entry 4 on.
      ClearKeyCodes(slot);
      slot.codes[0] = static_cast<std::int16_t>(choice.codes.size());
      for (std::size_t i = 0; i < choice.codes.size(); ++i) slot.codes[i + 1] = choice.codes[i];
      SetStrokeCount(slot, static_cast<int>(choice.names.size()));
      for (std::size_t i = 0; i < choice.names.size(); ++i) slot.names[i + 1] = choice.names[i];
      break;
    }
    if (Is(key, kKeyEsc)) break;
  }
  // Reached after a choice and after Esc alike, to put the key's panel back over the menu rows.
  ShowSelectedKey(c, e);
}

void RunKeyCodeEditor(Console& c, Editor& e, const Keystrokes& k) {
  if (!DrawLayoutScreen(c)) {
    LeaveWithoutForm(c);
    return;
  }
  // A true left from an earlier run would end the loop on its first pass.
  e.formMissing = false;
  e.selected = 0;
  e.previous = 0;
  c.link.WriteControllerCommand(kEditorCommand);
  c.keys.Flush();
  for (;;) {
    // Tested before the next key is read, so a command that lost the form ends the editor without
    // another command being taken.
    if (e.formMissing) {
      LeaveWithoutForm(c);
      return;
    }
    ShowSelectedKey(c, e);
    const std::string key = c.keys.NextKey();
    if (Is(key, kKeyEnter)) {
      RunSetToMenu(c, e);
    } else if (Is(key, kKeyF11)) {
      CaptureKeyCodes(c, e.keyMap[static_cast<std::size_t>(e.selected + 1)], k);
      e.formMissing = !DrawLayoutScreen(c);
      if (!e.formMissing) {
        ShowSelectedKey(c, e);
        // Written after the redraw, so that it is still on the screen while the loop waits for the
        // next key.
        ShowStatusMessage(c, "EDIT OK         ");
      }
    } else if (IsExtended(key, kExtUp)) {
      MoveSelection(c, e, Direction::kUp);
    } else if (IsExtended(key, kExtDown)) {
      MoveSelection(c, e, Direction::kDown);
    } else if (IsExtended(key, kExtLeft)) {
      MoveSelection(c, e, Direction::kLeft);
    } else if (IsExtended(key, kExtRight)) {
      MoveSelection(c, e, Direction::kRight);
    } else if (Is(key, kKeyF1)) {
      LoadDefaultKeyMap(c, e);
    } else if (Is(key, kKeyF1 + 1)) {
      // The function keys have consecutive codes, so kKeyF1 + 1 is F2 and kKeyF1 + 3 is F4.
      LoadKeyMap(c, e);
    } else if (Is(key, kKeyF1 + 3)) {
      RunClearMenu(c, e);
    } else if (Is(key, kKeyF1 + 2)) {
      SaveKeyMap(c, e);
    } else if (Is(key, kKeyF1 + 4)) {
      RunProgramMenu(c, e);
    } else if (Is(key, kKeyEsc)) {
      return;
    }
  }
}

}  // namespace tq780::console
