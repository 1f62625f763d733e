/*
 * Drives the editor with scripted keys and checks the key map, the screen text and the bytes sent
 * to the controller. Each test queues its keys first and then calls RunSetToMenu or
 * RunKeyCodeEditor, which returns once the script has led it to a choice or a way out. The onRead
 * hook runs when a key is read, which lets a test look at the screen, or take a file away, in the
 * middle of a run. Checks that the script is used up show that no key was skipped.
 */
#include "console/key_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/editor_test_fixture.h"
#include "console/layout_screen.h"
#include "console/screens.h"
#include "console/scripted_keystroke_source.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using KeyEditor = EditorTest;

// The table repeats the six strings instead of calling SetToChoices, so a changed code or name in
// the editor makes the test fail.
TEST_F(KeyEditor, SetToStrings) {
  const struct {
    std::vector<int> codes;
    std::vector<std::string> names;
  } cases[] = {
      {{0x78, 0xF0, 0x78}, {"<F11>"}},
      {{0x07, 0xF0, 0x07}, {"<F12>"}},
      {{0x11, 0x78, 0xF0, 0x78, 0xF0, 0x11}, {"<Alt>", "<F11>"}},
      {{0x11, 0x07, 0xF0, 0x07, 0xF0, 0x11}, {"<Alt>", "<F12>"}},
      {{0x14, 0x78, 0xF0, 0x78, 0xF0, 0x14}, {"<Ctrl>", "<F11>"}},
      {{0x14, 0x07, 0xF0, 0x07, 0xF0, 0x14}, {"<Ctrl>", "<F12>"}},
  };
  ASSERT_TRUE(DrawLayoutScreen(c()));
  editor.selected = editor.previous = 9;  // key 10
  for (int choice = 1; choice <= 6; ++choice) {
    SCOPED_TRACE(choice);
    // A longer string before: what lies past the new one is cleared up to entry 65.
    SetCodes(10, std::vector<int>(20, 0x33));
    // Entry 66 lies just past the range that ClearKeyCodes resets, so its value must survive the
    // choice.
    Slot(10).codes[66] = 0x44;
    keys.Add(std::to_string(choice));
    RunSetToMenu(c(), editor);
    const auto& tc = cases[choice - 1];
    EXPECT_THAT(Codes(10), ElementsAreArray(tc.codes));
    EXPECT_THAT(Names(10), ElementsAreArray(tc.names));
    // After choice 1, with three codes, this checks entries 4 to 65, where the 0x33 codes up to
    // entry 20 stood before.
    for (int j = static_cast<int>(tc.codes.size()) + 1; j <= 65; ++j)
      EXPECT_EQ(Slot(10).codes[j], 0);
    EXPECT_EQ(Slot(10).codes[66], 0x44);
    // The panel shows it at once.
    EXPECT_EQ(screen().Text(18, 27, 3), FormatNumber(static_cast<long>(tc.codes.size())));
    EXPECT_EQ(screen().Text(22, 1, static_cast<int>(tc.names[0].size())), tc.names[0]);
  }
}

// "7" is just past the last choice and "x" is no digit, so both bring the menu up again. With Esc
// that makes three showings, and the key's codes and panel must come out unchanged.
TEST_F(KeyEditor, SetToMenuAsksAgainUntilAChoiceOrEsc) {
  ASSERT_TRUE(DrawLayoutScreen(c()));
  SetCodes(1, {0x1C, 0xF0, 0x1C});
  Slot(1).names[0] = " 1";
  Slot(1).names[1] = "A";
  ShowSelectedKey(c(), editor);
  const std::string panel = screen().Row(19) + screen().Row(22);
  int menus = 0;
  keys.onRead = [&] {
    menus += screen().Text(22, 12, 8) == "Select :" &&
             screen().Text(19, 2, 29) == "Set To : [1] Function Key F11" &&
             screen().Text(21, 35, 14) == "[6] CTRL + F12";
    screen().WriteAt(22, 12, "        ");  // so each showing counts once
  };
  Type({"7", "x", kEsc});
  RunSetToMenu(c(), editor);
  EXPECT_EQ(menus, 3);
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_EQ(screen().Row(19) + screen().Row(22), panel);
}

TEST_F(KeyEditor, CommandLoop) {
  // On entry: the layout screen, key 1 selected, D0 to the controller.
  bool firstShown = false;
  // The checks run at the first read only, because later keys move the selection and change the
  // panel.
  keys.onRead = [&] {
    if (firstShown) return;
    firstShown = true;
    EXPECT_EQ(screen().Text(17, 1, 19), "KEY POSITION :  1  ");
    EXPECT_EQ(screen().At(3, 10).bg, 7);
    EXPECT_EQ(screen().Text(24, 1, 65), kPromptLine);
  };
  SetCodes(2, {0x1C, 0xF0, 0x1C});
  // Keys that are no command change nothing.
  Type({kDown, Fn(6), Fn(7), Fn(8), Fn(9), Fn(10), Fn(12), "q", " ", kEsc});
  RunKeyCodeEditor(c(), editor, keystrokes);
  EXPECT_TRUE(firstShown);
  // Down moved the selection from key 1 to key 2, and none of the keys after it moved it again.
  EXPECT_EQ(editor.selected, 1);
  EXPECT_THAT(Codes(2), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(Trace().substr(0, 6), "cc D0\n");
  EXPECT_TRUE(Sent().empty());

  // Entering again starts at key 1 with the key map as it was.
  Type({kRight, kEnter, "1", kEsc});
  RunKeyCodeEditor(c(), editor, keystrokes);
  // Right goes from index 0 to index 7, which is key 8. Had the selection been kept from the first
  // run, it would have started at index 1.
  EXPECT_EQ(editor.selected, 7);
  EXPECT_THAT(Codes(8), ElementsAre(0x78, 0xF0, 0x78));
  EXPECT_THAT(Codes(2), ElementsAre(0x1C, 0xF0, 0x1C));
}

// AddWaiting puts keys in the queue that the flush on entry empties, while those from Type arrive
// after it. Only Down and Esc may therefore take effect.
TEST_F(KeyEditor, KeysTypedBeforeEntryAreDropped) {
  // Acted on, these would clear every key and leave the editor.
  for (const std::string& k : {Fn(4), std::string("1"), kEsc}) keys.AddWaiting(k);
  Type({kDown, kEsc});
  RunKeyCodeEditor(c(), editor, keystrokes);
  EXPECT_EQ(editor.selected, 1);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_THAT(Codes(1), ElementsAre());
  // A count of 0 proves nothing here, since the start-up map has it too. The F7 still in entry 1
  // shows that the key was not cleared.
  EXPECT_EQ(Slot(1).codes[1], 0xF7);
}

TEST_F(KeyEditor, F11CapturesTheSelectedKey) {
  ScriptedKeystrokeSource script;
  // The tap of 1E is recorded as 1C F0 1C, and the 58 sent after it must add no code to the key.
  script.Tap(0x1E).Send(0x58);
  keystrokes.source = &script;
  std::string status;
  // Each read overwrites the text, so what remains is the status line at the last read, the Esc
  // after the capture.
  keys.onRead = [&] { status = Status(); };
  Type({kDown, kDown, Fn(11), kEsc});
  RunKeyCodeEditor(c(), editor, keystrokes);
  EXPECT_THAT(Codes(3), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_THAT(Names(3), ElementsAre("A"));
  EXPECT_EQ(status, "EDIT OK         ");
  EXPECT_EQ(screen().Text(18, 1, 29), "SCAN CODE LENGTH [MAX.64]: 3 ");
  // The capture must stop by itself and not read on past the end of the script.
  EXPECT_FALSE(script.overrun());
}

TEST_F(KeyEditor, MissingFormLeavesForTheMainMenu) {
  std::filesystem::remove("TQ780a.FRM");
  SetCodes(4, {0x1C, 0xF0, 0x1C});
  std::string shown;
  keys.onRead = [&] { shown = screen().Row(1) + screen().Row(25); };
  Type({" "});
  RunKeyCodeEditor(c(), editor, keystrokes);
  EXPECT_THAT(shown, HasSubstr("LOAD TQ780a.FRM FILE FAILURE."));
  EXPECT_THAT(shown, HasSubstr("<Press any key to continue>"));
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_THAT(Codes(4), ElementsAre(0x1C, 0xF0, 0x1C));

  // The form lost while the editor runs: the next redraw leaves as well.
  std::filesystem::copy_file(std::filesystem::path(TQ780_DATA_DIR) / "TQ780a.FRM", "TQ780a.FRM");
  // The form disappears while the clear menu is on the screen. The answer "3" then leads to a
  // redraw that fails, and the space answers the prompt to press a key.
  keys.onRead = [&] {
    if (screen().Text(23, 1, 6) == "[3] AB") std::filesystem::remove("TQ780a.FRM");
  };
  Type({Fn(4), "3", " "});
  RunKeyCodeEditor(c(), editor, keystrokes);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(screen().Text(1, 1, 29), "LOAD TQ780a.FRM FILE FAILURE.");
}

}  // namespace
}  // namespace tq780::console
