/*
 * Checks terminal key capture in two stages: first the translation of one key to its set-1 bytes,
 * then whole captures, in which scripted keys pass through a TerminalKeystrokeSource and
 * CaptureKeyCodes into the codes kept for a key. The bytes sent are set 1 and the recorded codes
 * set 2, so Esc goes in as 01 and 81 and comes out as 76 and F0 76. The simulated keyboard and the
 * source's own register must give the same record.
 */
#include "console/terminal_keystrokes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/editor_test_fixture.h"
#include "console/key_capture.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAre;

// In each row with a stroke the release is the press with bit 7 set in its last byte: 1E gives 9E,
// and E0 48 gives E0 C8 with the prefix unchanged. Characters 8, 9, 13 and 27 count as Backspace,
// Tab, Enter and Esc, so they carry no Ctrl, unlike 1 or 26.
TEST(TerminalKeys, TranslateToSet1) {
  using B = std::vector<std::uint8_t>;
  const std::uint16_t S = kHeldLeftShift, C = kHeldLeftCtrl;
  const struct {
    std::string key;
    std::optional<TerminalStroke> stroke;
  } cases[] = {
      {"a", TerminalStroke{0, B{0x1E}, B{0x9E}}},
      {"A", TerminalStroke{S, B{0x1E}, B{0x9E}}},
      {"1", TerminalStroke{0, B{0x02}, B{0x82}}},
      {"!", TerminalStroke{S, B{0x02}, B{0x82}}},
      {"=", TerminalStroke{0, B{0x0D}, B{0x8D}}},
      {"q", TerminalStroke{0, B{0x10}, B{0x90}}},
      {"}", TerminalStroke{S, B{0x1B}, B{0x9B}}},
      {"'", TerminalStroke{0, B{0x28}, B{0xA8}}},
      {"`", TerminalStroke{0, B{0x29}, B{0xA9}}},
      {"~", TerminalStroke{S, B{0x29}, B{0xA9}}},
      {"\\", TerminalStroke{0, B{0x2B}, B{0xAB}}},
      {"|", TerminalStroke{S, B{0x2B}, B{0xAB}}},
      {"/", TerminalStroke{0, B{0x35}, B{0xB5}}},
      {"?", TerminalStroke{S, B{0x35}, B{0xB5}}},
      {" ", TerminalStroke{0, B{0x39}, B{0xB9}}},
      {Char(27), TerminalStroke{0, B{0x01}, B{0x81}}},
      {Char(13), TerminalStroke{0, B{0x1C}, B{0x9C}}},
      {Char(9), TerminalStroke{0, B{0x0F}, B{0x8F}}},
      {Char(127), TerminalStroke{0, B{0x0E}, B{0x8E}}},
      {Char(8), TerminalStroke{0, B{0x0E}, B{0x8E}}},
      {Char(1), TerminalStroke{C, B{0x1E}, B{0x9E}}},   // Ctrl+A
      {Char(26), TerminalStroke{C, B{0x2C}, B{0xAC}}},  // Ctrl+Z
      {Char(28), TerminalStroke{C, B{0x2B}, B{0xAB}}},  // Ctrl and backslash
      {Char(29), TerminalStroke{C, B{0x1B}, B{0x9B}}},  // Ctrl+]
      {Char(30), TerminalStroke{C, B{0x07}, B{0x87}}},  // Ctrl+6
      {Char(31), TerminalStroke{C, B{0x0C}, B{0x8C}}},  // Ctrl+-
      {Fn(1), TerminalStroke{0, B{0x3B}, B{0xBB}}},
      {Fn(10), TerminalStroke{0, B{0x44}, B{0xC4}}},
      {Fn(11), TerminalStroke{0, B{0x57}, B{0xD7}}},
      {Fn(12), TerminalStroke{0, B{0x58}, B{0xD8}}},
      {kUp, TerminalStroke{0, B{0xE0, 0x48}, B{0xE0, 0xC8}}},
      {kRight, TerminalStroke{0, B{0xE0, 0x4D}, B{0xE0, 0xCD}}},
      {Ext(83), TerminalStroke{0, B{0xE0, 0x53}, B{0xE0, 0xD3}}},  // Delete
      {Ext(15), TerminalStroke{S, B{0x0F}, B{0x8F}}},              // Shift+Tab
      {Ext(76), TerminalStroke{0, B{0x4C}, B{0xCC}}},              // keypad 5
      {Ext(84), TerminalStroke{S, B{0x3B}, B{0xBB}}},              // Shift+F1
      {Ext(103), TerminalStroke{C, B{0x44}, B{0xC4}}},             // Ctrl+F10
      {Ext(136), TerminalStroke{S, B{0x58}, B{0xD8}}},             // Shift+F12
      {Ext(137), TerminalStroke{C, B{0x57}, B{0xD7}}},             // Ctrl+F11
      {Ext(59), std::nullopt},
      {Ext(104), std::nullopt},  // Alt+F1: no Alt from a terminal
      {std::string(1, '\0'), std::nullopt},
      {Char(200), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(TranslateTerminalKey(tc.key), tc.stroke)
        << "key " << static_cast<int>(static_cast<unsigned char>(tc.key.empty() ? 0 : tc.key[0]));
  }
}

using TerminalCapture = EditorTest;

TEST_F(TerminalCapture, KeysTypedInTheTerminalAreRecorded) {
  // Esc is recorded like any key, a capital comes with Shift held around it, F11 records
  // nothing and F12 ends the capture; through the simulated keyboard and without it.
  for (const bool throughSim : {true, false}) {
    SCOPED_TRACE(throughSim ? "simulated keyboard" : "own register");
    ScriptedKeys typed;
    for (const std::string& k : {kEsc, std::string("A"), Fn(11), std::string("b"), Fn(12)}) {
      typed.Add(k);
    }
    // One source serves both captures of a pass, because the steps the first leaves unsent must
    // carry over to the second.
    TerminalKeystrokeSource source(throughSim ? port.get() : nullptr, typed,
                                   std::chrono::microseconds(0));
    // The selection counts from 0 and slots from 1, so 4 means key 5. Both passes record into the
    // same keys, so the exact lists below also require that a capture replaces earlier codes.
    editor.selected = 4;
    CaptureKeyCodes(c(), Slot(editor.selected + 1), keystrokes.tables, source);
    // Shift encloses the A: 12 comes before 1C, and F0 12 after F0 1C.
    EXPECT_THAT(Codes(5), ElementsAre(0x76, 0xF0, 0x76, 0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12, 0x32,
                                      0xF0, 0x32));
    // Only presses are named, and by key: the lowercase b gives "B".
    EXPECT_THAT(Names(5), ElementsAre("<ESC>", "<Shift>", "A", "B"));
    EXPECT_EQ(typed.left(), 0u);
    EXPECT_EQ(port->shiftState(), 0);

    // F12's release was still on its way when the capture ended; the next capture does not
    // take its press for a new F12.
    for (const std::string& k : {std::string("b"), Fn(12)}) typed.Add(k);
    editor.selected = 5;
    CaptureKeyCodes(c(), Slot(editor.selected + 1), keystrokes.tables, source);
    EXPECT_THAT(Codes(6), ElementsAre(0x32, 0xF0, 0x32));
  }
}

}  // namespace
}  // namespace tq780::console
