#include "console/key_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/editor_test_fixture.h"
#include "console/layout_screen.h"
#include "console/port_keystroke_source.h"
#include "console/scripted_keystroke_source.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr std::uint8_t kA = 0x1E, kF11 = 0x57, kF12 = 0x58, kLeftShift = 0x2A;

class KeyCapture : public EditorTest {
 protected:
  // Captures into key 1 from the script, which must end with F12.
  void Capture() {
    editor.selected = 0;
    CaptureKeyCodes(c(), Slot(editor.selected + 1), keystrokes.tables, script);
    EXPECT_FALSE(script.overrun()) << "capture went on after the script's F12";
  }
  // Taps `n` different letters (3 bytes each with the usual rows).
  void TapLetters(int n) {
    static const std::uint8_t letters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                           0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                                           0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F};
    for (int i = 0; i < n; ++i) script.Tap(letters[i % 23]);
  }
  ScriptedKeystrokeSource script;
};

TEST_F(KeyCapture, F12AtOnceKeepsTheOldBytesAfterACountOfZero) {
  SetCodes(1, {0x1C, 0xF0, 0x1C});
  script.Send(kF12);
  Capture();
  EXPECT_EQ(Slot(1).codes[0], 0);
  EXPECT_EQ(Slot(1).strokeCount(), 0);
  EXPECT_EQ(Slot(1).codes[1], 0x1C);
  EXPECT_EQ(Slot(1).codes[3], 0x1C);
  EXPECT_EQ(screen().Row(1), std::string(80, ' '));  // returns with the screen cleared
}

TEST_F(KeyCapture, OneKeyAddsMakeBreakAndAName) {
  // An old string on screen, which the capture's panel replaces.
  SetCodes(1, {0x32, 0xF0, 0x32, 0x1C, 0xF0, 0x1C});
  Slot(1).names[0] = " 2";
  Slot(1).names[1] = "B";
  Slot(1).names[2] = "A";
  ShowSelectedKey(c(), editor);
  const int beeps = screen().beeps();
  std::vector<std::string> shown;
  std::string start;
  script.Tap(kA).Send(kF12);
  // The running displays while the capture is on: look at them on the way.
  screen().SetPresenter([&] {
    if (start.empty()) {
      start = screen().Text(24, 65, 16) + "|" + screen().Row(19) + screen().Row(20) +
              screen().Row(21) + screen().Row(22) + screen().Row(23);
    }
    shown.push_back(screen().Text(19, 1, 12) + "|" + screen().Text(22, 1, 2));
  });
  Capture();
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_THAT(Names(1), ElementsAre("A"));
  EXPECT_EQ(screen().beeps() - beeps, 2);                        // at the start and at F12
  const std::string strokes = "KEY STROKE LENGTH [MAX.21]: 2 ";  // the count before capture
  EXPECT_EQ(start, "EDIT KEY        |" + std::string(160, ' ') + strokes +
                       std::string(160 + 80 - strokes.size(), ' '));
  EXPECT_EQ(shown.back(), "1C  F0  1C  |A ");
}

// A capture's running displays are its own: the next capture writes from column 1 again.
TEST_F(KeyCapture, EachCaptureStartsItsDisplaysAtTheLeft) {
  TapLetters(3);
  script.Send(kF12);
  Capture();
  std::string shown;
  screen().SetPresenter([&] { shown = screen().Text(19, 1, 12) + "|" + screen().Text(22, 1, 2); });
  script.Tap(kA).Send(kF12);
  Capture();
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_EQ(shown, "1C  F0  1C  |A ");
}

TEST_F(KeyCapture, ShiftHeldAroundALetter) {
  script.Shift(0x0002, 0).Send(kLeftShift).Tap(kA).Send(0xAA, 0).Shift(0).Send(kF12);
  Capture();
  EXPECT_THAT(Codes(1), ElementsAre(0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12));
  EXPECT_THAT(Names(1), ElementsAre("<Shift>", "A"));
}

TEST_F(KeyCapture, HeldKeyAndF11RecordNothingMore) {
  // Typematic repeats of a held key, then F11 pressed and released during capture.
  script.Send(kA).Send(kA).Send(kA).Send(kA | 0x80).Tap(kF11).Send(kF12);
  Capture();
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_THAT(Names(1), ElementsAre("A"));
}

TEST_F(KeyCapture, FullStringTakesBackTheLastStroke) {
  // Space with one byte each way (set-1 39), so that 62 bytes can be reached.
  keystrokes.tables.make[0x29] = {0, 0x29, 0xFF, 0xFF, 0xFF, 0};
  keystrokes.tables.brk[0x29] = {0, 0x29, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  const struct {
    int letters;   // 3 bytes each
    int spaces;    // 2 bytes each
    int accepted;  // bytes before the last press
    int strokes;   // names before it
    bool named;    // the last press adds a name before its release
  } cases[] = {{20, 1, 62, 21, true}, {21, 0, 63, 21, false}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.accepted);
    script = ScriptedKeystrokeSource();
    TapLetters(tc.letters);
    for (int i = 0; i < tc.spaces; ++i) script.Tap(0x39);
    script.Send(kA).Send(kA | 0x80).Send(kF12);
    for (auto& n : Slot(1).names) n.clear();
    int fullShown = 0;
    bool named = false;
    screen().SetPresenter([&] {
      fullShown += screen().Text(24, 65, 16) == "FULL PRESS [F12]";
      named = named || Slot(1).names[static_cast<std::size_t>(tc.strokes + 1)] == "A";
    });
    const int beeps = screen().beeps();
    Capture();
    screen().SetPresenter(nullptr);
    EXPECT_EQ(Slot(1).codes[0], tc.accepted);
    EXPECT_EQ(Slot(1).strokeCount(), tc.strokes);
    EXPECT_EQ(named, tc.named);
    EXPECT_EQ(fullShown, 1);
    EXPECT_EQ(screen().beeps() - beeps, 3);  // start, full, F12
  }
}

TEST_F(KeyCapture, UnnamedKeyTakesTheNameOfThePendingText) {
  // Set-1 54 is no key of the table: row 0, which sends nothing here.
  const struct {
    bool shiftFirst;
    std::vector<std::string> names;
    std::vector<int> codes;
  } cases[] = {
      {false, {"<UNKNOW>"}, {}},
      {true, {"<Shift>", "<Shift>"}, {0x12, 0xF0, 0x12}},
  };
  for (const auto& tc : cases) {
    script = ScriptedKeystrokeSource();
    if (tc.shiftFirst) script.Shift(0x0002);
    script.Tap(0x54);
    if (tc.shiftFirst) script.Shift(0);
    script.Send(kF12);
    Capture();
    EXPECT_THAT(Names(1), ElementsAreArray(tc.names));
    EXPECT_THAT(Codes(1), ElementsAreArray(tc.codes));
  }
}

TEST_F(KeyCapture, UnreleasedPressesPastTheRoomAreDroppedAtF12) {
  // 21 letters (63 bytes), then twelve presses without a release: the 70 entries of the
  // code list must not overflow, and F12 ends where the last release left the string.
  TapLetters(21);
  for (std::uint8_t k = 0x02; k <= 0x0D; ++k) script.Send(k);
  script.Send(kF12);
  Capture();
  EXPECT_EQ(Slot(1).codes[0], 63);
  EXPECT_EQ(Slot(1).strokeCount(), 21);
  EXPECT_EQ(Slot(1).codes[70], 0x3D);  // the seventh press (set-1 08) filled the last entry
}

TEST_F(KeyCapture, StrokeNamesStopAtThirty) {
  // Presses without releases each add one byte and a name.
  static const std::uint8_t keys[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                      0x0A, 0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13,
                                      0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                      0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25};
  for (std::uint8_t k : keys) script.Send(k);
  script.Send(kF12);
  Capture();
  EXPECT_EQ(Slot(1).codes[0], 32);
  EXPECT_EQ(Slot(1).strokeCount(), 30);
  EXPECT_EQ(Slot(1).names[30], "H");  // the 30th press, set-1 23
}

// A controller whose status and data register change from one read to the next: each
// status read takes the next entry, and a data read after it gives that entry's byte.
class ReadByRead : public KeystrokeSource {
 public:
  struct Read {
    std::uint8_t status, data;
  };
  explicit ReadByRead(std::vector<Read> reads) : reads_(std::move(reads)) {}
  std::uint8_t ReadStatus() override {
    current_ = next_ < reads_.size() ? reads_[next_++] : Read{0, 0x80};
    return current_.status;
  }
  std::uint8_t ReadData() override {
    ++dataReads;
    return current_.data;
  }
  std::uint16_t ReadShiftWord() override { return 0; }
  void FlushBuffer() override {}
  int dataReads = 0;

 private:
  std::vector<Read> reads_;
  std::size_t next_ = 0;
  Read current_{0, 0x80};
};

TEST_F(KeyCapture, PollSeesAReleaseAfterFourTriesWithoutAMake) {
  using R = ReadByRead::Read;
  const R up{0, 0x9E}, waiting{1, 0};
  const KeyEvent none{}, releaseA{KeyEvent::kRelease, 0x1C};
  const struct {
    const char* what;
    int lastKey;
    std::vector<R> reads;
    KeyEvent event;
    int lastKeyAfter;
    int dataReads;
  } cases[] = {
      {"four release bytes", 0x1C, {up, up, up, up}, releaseA, kNoKey, 4},
      {"a byte kept waiting", 0x1C, {waiting, waiting, waiting, waiting}, releaseA, kNoKey, 0},
      {"the held key at the fourth try", 0x1C, {up, up, up, {0, kA}}, none, 0x1C, 4},
      {"a new key at the fourth try",
       0x1C,
       {waiting, up, up, {0, 0x30}},
       KeyEvent{KeyEvent::kMake, 0x32},
       0x32,
       3},
      {"a modifier's make", 0x1C, {{0, kLeftShift}}, none, kNoKey, 1},
      {"F11 let go after it started capture", kRowF11, {up, up, up, up}, none, kNoKey, 4},
      {"nothing pressed", kNoKey, {up, up, up, up}, none, kNoKey, 4},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    ReadByRead source(tc.reads);
    PollState state;
    state.lastKey = tc.lastKey;
    EXPECT_EQ(PollKeyEvent(keystrokes.tables, source, state), tc.event);
    EXPECT_EQ(state.lastKey, tc.lastKeyAfter);
    EXPECT_EQ(source.dataReads, tc.dataReads);
  }
}

TEST_F(KeyCapture, PollsTheSimulatedController) {
  // The keyboard's bytes go through the controller's interrupt handler; the data register
  // keeps the last one, which is what the poll reads.
  PortKeystrokeSource source(
      *port, [this] { return port->shiftState(); }, [this] { port->TakeHandled(); });
  PollState state;
  const auto poll = [&] { return PollKeyEvent(keystrokes.tables, source, state); };
  port->Type(kA);
  EXPECT_EQ(poll(), (KeyEvent{KeyEvent::kMake, 0x1C}));
  EXPECT_EQ(poll(), KeyEvent{});  // held
  port->Type(kA | 0x80);
  EXPECT_EQ(poll(), (KeyEvent{KeyEvent::kRelease, 0x1C}));
  EXPECT_EQ(poll(), KeyEvent{});
  // A shift change in the same poll stands over the key's make, which comes next.
  port->Type(0x30);             // B
  port->SetShiftState(0x0102);  // left Shift and left Ctrl: the lowest bit wins
  EXPECT_EQ(poll(), (KeyEvent{KeyEvent::kMake, 0x12}));
  EXPECT_EQ(poll(), (KeyEvent{KeyEvent::kMake, 0x32}));
  port->SetShiftState(0x0100);
  EXPECT_EQ(poll(), (KeyEvent{KeyEvent::kRelease, 0x12}));
  EXPECT_THAT(port->TakeHandled(), IsEmpty());  // every poll emptied the keyboard buffer
}

}  // namespace
}  // namespace tq780::console
