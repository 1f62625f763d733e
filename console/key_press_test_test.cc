#include "console/key_press_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/port_keystroke_source.h"
#include "console/screen_test_fixture.h"
#include "console/screens.h"
#include "console/scripted_keystroke_source.h"
#include "console/startup.h"
#include "console/terminal_keystrokes.h"
#include "device/sim_controller.h"
#include "device/test_support/unlent_port.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {
namespace {

// The PC's own terminal: each key reaches it once the keystroke source has been polled a
// given number of times; a waiting read takes the next key whenever it comes.
class PcTerminal : public KeyInput {
 public:
  static constexpr int kOnlyWhenWaited = INT_MAX;
  static constexpr int kPollLimit = 10000;
  static constexpr int kReadLimit = 100000;

  void At(int poll, std::string key) { keys_.push_back({poll, std::move(key)}); }
  void Waiting(std::string key) { At(kOnlyWhenWaited, std::move(key)); }

  std::string ReadKey(bool wait) override {
    if (onRead) onRead();
    // A test that never ends must not hang the run.
    if (++reads_ > kReadLimit || (clock && clock() > kPollLimit)) {
      throw std::runtime_error("the key press test did not end");
    }
    if (keys_.empty() || (!wait && clock && keys_.front().poll > clock())) {
      if (wait) throw std::runtime_error("the screen waits for a key the test did not give");
      return "";
    }
    std::string key = std::move(keys_.front().key);
    keys_.pop_front();
    return key;
  }
  std::size_t left() const { return keys_.size(); }

  std::function<int()> clock;  // polls so far; unset, every key is there at once
  std::function<void()> onRead;

 private:
  struct Timed {
    int poll;
    std::string key;
  };
  std::deque<Timed> keys_;
  int reads_ = 0;
};

const std::string kF10 = kKeyPressExitKey;

class KeyPressTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    CopyDataFile("TQ780a.FRM");
    sim_ = std::make_unique<sim::SimController>(
        std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", sim::Faults{}), "");
    console_ = std::make_unique<Console>(*sim_, terminal_);
    FillTranslationTables(keystrokes_.tables);
    keystrokes_.source = &script_;
    terminal_.clock = [this] { return script_.polls(); };
  }
  void TearDown() override {
    console_.reset();
    sim_.reset();
    ScreenTest::TearDown();
  }

  // TQ780.KEY in the text form: the given codes at positions 0.., 0x60 (no key) after them.
  static void WritePositions(const std::vector<int>& first) {
    keyboard::PositionCodes codes;
    codes.fill(keyboard::kNoKeyCode);
    std::copy(first.begin(), first.end(), codes.begin());
    ASSERT_TRUE(keyboard::WritePositionCodeFile(keyboard::kPositionCodeFile, codes,
                                                keyboard::kPositionCount));
  }

  // The sequence row (set-2 make code) of a set-1 make code.
  int Row(std::uint8_t set1) const { return keystrokes_.tables.set1[set1]; }

  // Cell of position p on the grid: row 2r + 6, column 3c + 43.
  const Cell& GridCell(int p) const { return screen().At(2 * (p % 7) + 6, 3 * (p / 7) + 43); }
  std::string GridText(int p) const { return screen().Text(2 * (p % 7) + 6, 3 * (p / 7) + 43, 2); }

  PressCounts Run() { return RunKeyPressTest(*console_, codes_, keystrokes_.tables, script_); }

  Console& con() { return *console_; }
  const Screen& screen() const { return console_->screen; }

  PcTerminal terminal_;
  ScriptedKeystrokeSource script_;
  std::unique_ptr<sim::SimController> sim_;
  std::unique_ptr<Console> console_;
  Keystrokes keystrokes_;
  keyboard::PositionCodes codes_{};  // what the test screen keeps between runs
};

TEST_F(KeyPressTest, PressCountsColourTheGrid) {
  // Set-1 codes of A, B, C, D and E; A's code stands at two places.
  const std::uint8_t a = 0x1E, b = 0x30, c = 0x2E, d = 0x20, e = 0x12;
  WritePositions(
      {Row(a), Row(b), Row(c), Row(d), Row(e), keyboard::kNoKeyCode, keyboard::kNoKeyCode, Row(a)});
  // A make stays in the data register for as many passes as it is held.
  script_.Send(a, 1).Send(a | 0x80, 1);
  script_.Send(b, 8).Send(b | 0x80, 1);
  script_.Send(c, 9).Send(c | 0x80, 1);
  script_.Send(d, 7).Send(d | 0x80, 2);
  terminal_.At(1 + 1 + 8 + 1 + 9 + 1 + 7 + 1, kF10);
  const PressCounts presses = Run();

  EXPECT_FALSE(script_.overrun());
  EXPECT_EQ(script_.polls(), 29);  // ended by F10, at the pass it came
  const std::vector<int> counts(presses.begin(), presses.begin() + 8);
  EXPECT_EQ(counts, (std::vector<int>{1, 8, 9, 7, 0, 0, 0, 1}));

  struct Expect {
    int p, fg, bg;
  };
  for (const Expect& x : {Expect{0, 0, 1}, Expect{1, 0, 1}, Expect{2, 0, 1}, Expect{3, 0, 7},
                          Expect{4, 7, 0}, Expect{7, 0, 1}}) {
    SCOPED_TRACE(x.p);
    EXPECT_EQ(GridText(x.p), Hex2(static_cast<unsigned>(codes_[static_cast<std::size_t>(x.p)])));
    EXPECT_EQ(GridCell(x.p).fg, x.fg);
    EXPECT_EQ(GridCell(x.p).bg, x.bg);
  }
  EXPECT_EQ(screen().fg(), 7);  // back to normal video
  EXPECT_EQ(screen().bg(), 0);
  // Rows 1 and 2: the last make code and its sequence row, in hexadecimal.
  EXPECT_EQ(screen().Text(1, 1, 3), "20 ");
  EXPECT_EQ(screen().Text(2, 1, 3), Hex(static_cast<unsigned>(Row(d))) + " ");
  EXPECT_EQ(screen().Text(25, 1, 54), kKeyPressExitText);
}

TEST_F(KeyPressTest, CodeAtNoPositionChangesOnlyRowsOneAndTwo) {
  WritePositions({Row(0x1E), Row(0x30)});
  std::unique_ptr<Screen> before;
  terminal_.onRead = [&] {
    if (!before) before = std::make_unique<Screen>(screen());
  };
  script_.Send(0x9E, 2).Send(0x1E, 1).Send(0x9E, 1);  // A: the grid is drawn once
  script_.Send(0x2C, 3).Send(0xAC, 2);                // Z: at no position
  terminal_.At(9, kF10);
  const PressCounts presses = Run();
  ASSERT_TRUE(before);
  EXPECT_EQ(screen().Text(1, 1, 3), "2C ");
  EXPECT_EQ(screen().Text(2, 1, 3), "1A ");
  for (int row = 3; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Position 0 was drawn for A; everything else is as it was before any key.
      if (row == 6 && (col == 43 || col == 44)) continue;
      if (row == 8 && (col == 43 || col == 44)) continue;
      ASSERT_EQ(screen().At(row, col), before->At(row, col)) << row << "," << col;
    }
  }
  EXPECT_EQ(presses[0], 1);
  EXPECT_EQ(presses[1], 0);
}

// The test ends right after the 82nd different place has been seen; a held key counts on
// every pass but is seen once; keys typed meanwhile are read away and never reach the menu.
TEST_F(KeyPressTest, EndsAfterTheEightySecondPlaceWithPendingKeysReadAway) {
  std::vector<std::uint8_t> set1;
  for (int b = 0x01; b <= 0x53; ++b) {
    if (b != 0x36) set1.push_back(static_cast<std::uint8_t>(b));  // right Shift repeats 2A's row
  }
  ASSERT_EQ(set1.size(), 82u);
  std::vector<int> rows;
  for (auto b : set1) rows.push_back(Row(b));
  WritePositions(rows);

  script_.Send(set1[0], 50).Send(set1[0] | 0x80, 1);
  for (std::size_t i = 1; i < set1.size(); ++i) script_.Send(set1[i], 1).Send(set1[i] | 0x80, 1);
  script_.Send(set1[0], 5).Send(set1[0] | 0x80, 2);  // never reached
  const int last = 50 + 1 + 80 * 2 + 1;              // the pass of the 82nd make

  // "1" would start the input test if it reached the menu; "3" leaves it.
  terminal_.At(last, "1");
  terminal_.At(last, "2");
  terminal_.Waiting("3");
  const PressCounts presses = Run();
  RunTestScreen(con(), codes_, keystrokes_);

  EXPECT_EQ(terminal_.left(), 0u);
  EXPECT_EQ(script_.polls(), last);
  EXPECT_EQ(presses[0], 50);
  for (std::size_t p = 1; p < 82; ++p) ASSERT_EQ(presses[p], 1) << p;
  EXPECT_EQ(screen().Text(8, 20, 23), "***** TEST SCREEN *****");
  EXPECT_EQ(screen().beeps(), 0);
}

// F10 typed on the keyboard under test is a key like any other; only F10 at the PC's
// terminal leaves the test.
TEST_F(KeyPressTest, OnlyF10AtThePcLeaves) {
  WritePositions({Row(0x44)});  // the keyboard's F10
  script_.Send(0x44, 3).Send(0xC4, 3);
  terminal_.At(1, "x");  // another key at the PC does nothing
  terminal_.At(5, kF10);
  const PressCounts presses = Run();
  EXPECT_EQ(script_.polls(), 5);
  EXPECT_EQ(presses[0], 3);
  EXPECT_FALSE(script_.overrun());
}

// On the simulated keyboard the terminal is the keyboard: its keys are typed on it, except
// the exit keys, which stay at the PC while the test runs and are keys again afterwards.
TEST_F(KeyPressTest, TerminalKeysAreTypedOnTheSimulatedKeyboardButTheExitKeys) {
  WritePositions({0x1C, 0x09, 0x5B});  // set-2 A, F10 and ]
  terminal_.clock = nullptr;
  TerminalKeystrokeSource source(sim_.get(), terminal_, std::chrono::microseconds(0));
  for (const std::string& exit : {kF10, kKeyPressSecondExitKey}) {
    terminal_.At(0, "a");
    terminal_.At(0, exit);
    const PressCounts presses = RunKeyPressTest(con(), codes_, keystrokes_.tables, source);
    // A terminal key is held for a few polls, and counted on each.
    EXPECT_EQ(presses[0], TerminalKeystrokeSource::kHoldPolls);
    EXPECT_EQ(presses[1], 0);
    EXPECT_EQ(presses[2], 0);
    EXPECT_EQ(terminal_.left(), 0u);
  }

  terminal_.At(0, kF10);
  source.ReadShiftWord();
  EXPECT_EQ(sim_->ReadData(), 0x44);
  terminal_.At(0, kKeyPressSecondExitKey);  // Ctrl+]: the left Ctrl goes down first
  while (sim_->ReadData() != 0x1B) source.ReadShiftWord();
}

TEST_F(KeyPressTest, FileWithoutPositionCodesIsRefusedAndNothingIsTested) {
  struct Case {
    bool shipped;  // the editor's binary key map, else no file at all
    const char* why;
  };
  for (const Case& k : {Case{true, "TQ780.KEY: ITEM 1 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)"},
                        Case{false, "TQ780.KEY NOT FOUND"}}) {
    SCOPED_TRACE(k.why);
    std::filesystem::remove(keyboard::kPositionCodeFile);
    if (k.shipped) CopyDataFile(keyboard::kPositionCodeFile);
    codes_.fill(5);
    std::unique_ptr<Screen> shown;
    terminal_.onRead = [&] { shown = std::make_unique<Screen>(screen()); };
    terminal_.Waiting(" ");
    const int beeps = screen().beeps();
    Run();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Text(10, 10, static_cast<int>(std::strlen(k.why))), k.why);
    EXPECT_EQ(shown->Text(12, 10, 25), "NO KEY PRESS TEST IS RUN.");
    // A key map in its place: the message goes on to what to do about it.
    EXPECT_EQ(shown->Text(16, 10, 5), k.shipped ? "NEXT:" : "     ");
    if (k.shipped) {
      EXPECT_EQ(shown->Text(17, 10, 40), "PUT A POSITION-CODE FILE NAMED TQ780.KEY");
      EXPECT_EQ(shown->Text(18, 10, 41), "OR REMOVE TQ780.KEY: M THEN CREATES ONE W");
    }
    EXPECT_EQ(shown->Text(25, 30, 27), "<Press any key to continue>");
    EXPECT_EQ(screen().beeps(), beeps + 1);
    EXPECT_EQ(script_.polls(), 0);
    EXPECT_EQ(codes_[0], 5);
    EXPECT_EQ(std::filesystem::exists(keyboard::kPositionCodeFile), k.shipped);
  }
}

// Read through a keyboard port, the test borrows the port for its length; a port that
// cannot be borrowed runs no test.
TEST_F(KeyPressTest, PortThatCannotBeBorrowedRunsNoTest) {
  test::UnlentPort port;
  WritePositions({Row(0x1E)});
  port.Type(0x1E);  // a make code waiting in the data register
  PortKeystrokeSource source(port, nullptr, nullptr);
  terminal_.Waiting(" ");
  const PressCounts presses = RunKeyPressTest(con(), codes_, keystrokes_.tables, source);
  EXPECT_EQ(screen().Text(21, 1, 35), "serio0: the keyboard port is in use");
  EXPECT_EQ(screen().Text(22, 1, 25), "NO KEY PRESS TEST IS RUN.");
  EXPECT_EQ(presses[0], 0);
  EXPECT_EQ(terminal_.left(), 0u);
}

}  // namespace
}  // namespace tq780::console
