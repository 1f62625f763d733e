#include "console/evdev_keystroke_source.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <utility>

#include "console/editor_test_fixture.h"
#include "console/key_capture.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAre;

TEST(EvdevKeys, KeyEventsBecomeTheBytesTheKeyboardSends) {
  struct Case {
    unsigned code;
    int value;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {KEY_A, 1, {0x1E}},
      {KEY_A, 2, {0x1E}},  // typematic repeat: the make again
      {KEY_A, 0, {0x9E}},
      {KEY_RIGHTCTRL, 1, {0xE0, 0x1D}},
      {KEY_RIGHTCTRL, 0, {0xE0, 0x9D}},
      {KEY_UP, 1, {0xE0, 0x48}},
      {KEY_UP, 0, {0xE0, 0xC8}},
      {KEY_NUMLOCK, 1, {0x45}},
      {KEY_PAUSE, 1, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {KEY_PAUSE, 0, {}},
      {KEY_F12, 1, {0x58}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Set1BytesOfKeyEvent(c.code, c.value), c.bytes) << c.code << " " << c.value;
  EXPECT_EQ(ShiftBitOfKey(KEY_LEFTSHIFT), 0x0002);
  EXPECT_EQ(ShiftBitOfKey(KEY_RIGHTCTRL), 0x0400);
  EXPECT_EQ(ShiftBitOfKey(KEY_A), 0);
}

// Key events written into a pipe, as an input device delivers them.
class EvdevSource : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    writer_ = fds[1];
    source_ = std::make_unique<EvdevKeystrokeSource>(fds[0], [this] {
      ++flushes_;
      if (onFlush_) std::exchange(onFlush_, nullptr)();
    });
  }
  void TearDown() override {
    source_.reset();
    close(writer_);
    EditorTest::TearDown();
  }
  // Events stamped now, as the device stamps them when they are typed.
  void Key(unsigned code, int value) {
    timeval now{};
    gettimeofday(&now, nullptr);
    input_event e{};
    e.input_event_sec = now.tv_sec + 1;  // typed after the reader started
    e.input_event_usec = now.tv_usec;
    e.type = EV_KEY;
    e.code = static_cast<std::uint16_t>(code);
    e.value = value;
    input_event sync{};
    sync.type = EV_SYN;
    ASSERT_EQ(write(writer_, &e, sizeof e), static_cast<ssize_t>(sizeof e));
    ASSERT_EQ(write(writer_, &sync, sizeof sync), static_cast<ssize_t>(sizeof sync));
  }
  std::vector<std::uint8_t> Drain(int reads) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < reads; ++i) {
      EXPECT_EQ(source_->ReadStatus() & 1, 0);
      out.push_back(source_->ReadData());
    }
    return out;
  }

  int writer_ = -1;
  int flushes_ = 0;
  std::function<void()> onFlush_;  // once, at the next flush
  std::unique_ptr<EvdevKeystrokeSource> source_;
};

TEST_F(EvdevSource, RegisterShowsEachByteThenKeepsTheLast) {
  Key(KEY_RIGHTCTRL, 1);
  Key(KEY_RIGHTCTRL, 0);
  const auto seen = Drain(12);
  EXPECT_THAT(std::vector<std::uint8_t>(seen.begin(), seen.begin() + 2), ElementsAre(0xE0, 0x1D));
  EXPECT_EQ(seen.back(), 0x9D);
  EXPECT_EQ(seen[2], 0x1D);  // the register keeps the press until the next event is read
  EXPECT_EQ(source_->ReadShiftWord(), 0);
  source_->FlushBuffer();
  EXPECT_EQ(flushes_, 1);
}

TEST_F(EvdevSource, CaptureRecordsShiftAroundAAsTyped) {
  input_event before{};  // typed in the editor before the capture started
  before.type = EV_KEY;
  before.code = KEY_DOWN;
  before.value = 1;
  ASSERT_EQ(write(writer_, &before, sizeof before), static_cast<ssize_t>(sizeof before));
  Key(KEY_LEFTSHIFT, 1);
  Key(KEY_A, 1);
  Key(KEY_A, 2);  // held: its repeats record nothing
  Key(KEY_A, 2);
  Key(KEY_A, 0);
  Key(KEY_LEFTSHIFT, 0);
  Key(KEY_UP, 1);
  Key(KEY_UP, 0);
  Key(KEY_F12, 1);
  editor.selected = 0;
  CaptureKeyCodes(c(), Slot(editor.selected + 1), keystrokes.tables, *source_);
  // The test's tables give each row its make code and F0 + make code (no E0 prefixes).
  EXPECT_THAT(Codes(1), ElementsAre(0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12, 0x75, 0xF0, 0x75));
  EXPECT_THAT(Names(1), ElementsAre("<Shift>", "A", "<Up>"));
}

// A capture that polls before any key event: the register holds no key yet, so nothing is
// recorded until a key is typed. The keys are typed at the end of the first poll, when
// capture flushes the keyboard: no poll can come before it.
TEST_F(EvdevSource, CaptureBeforeAnyKeyRecordsNothingOfItsOwn) {
  onFlush_ = [this] {
    Key(KEY_A, 1);
    Key(KEY_A, 0);
    Key(KEY_F12, 1);
  };
  editor.selected = 0;
  CaptureKeyCodes(c(), Slot(editor.selected + 1), keystrokes.tables, *source_);
  EXPECT_GE(flushes_, 1);
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_THAT(Names(1), ElementsAre("A"));
}

}  // namespace
}  // namespace tq780::console
