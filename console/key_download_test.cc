#include "console/key_download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/editor_test_fixture.h"
#include "device/test_support/unlent_port.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAreArray;

// Gives one five-byte packet for each data byte, numbered from 0 within the key. The fourth byte
// is the key number plus 7, so key 12 with the single byte F7 becomes F1 F7 00 13 F4.
std::vector<int> Packets(int key, const std::vector<int>& data) {
  std::vector<int> out;
  for (std::size_t j = 0; j < data.size(); ++j) {
    out.insert(out.end(), {0xF1, data[j], static_cast<int>(j), key + 7, 0xF4});
  }
  return out;
}

// The values rise by one from 0x10, so a lost, repeated or misplaced code shows up. Even 70 of
// them end at 0x55, well short of the end marker F7.
std::vector<int> Counting(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(0x10 + i);
  return v;
}

using KeyDownload = EditorTest;

TEST_F(KeyDownload, SelectedKeyPackets) {
  // A string below 64 codes is followed by F7 in a packet of its own, which the count leaves out.
  // At 64 there is no marker, and 70 codes are cut to the first 64.
  const struct {
    int key;
    std::vector<int> codes;  // as the key map holds them (up to 70)
    std::vector<int> sent;   // data bytes of the packets
    int countAfter;
  } cases[] = {
      {84, {0x1C, 0xF0, 0x1C}, {0x1C, 0xF0, 0x1C, 0xF7}, 3},
      {12, {}, {0xF7}, 0},
      {30, Counting(64), Counting(64), 64},
      {31, Counting(70), Counting(64), 64},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.key);
    SetCodes(tc.key, tc.codes);
    editor.selected = tc.key - 1;
    // Sent() keeps growing across the cases, so only the bytes after this point belong to the
    // current one.
    const std::size_t before = Sent().size();
    keys.Add(" ");
    std::string shown;
    keys.onRead = [&] { shown = Status(); };
    DownloadKeyCodes(c(), editor, DownloadScope::kSelectedKey);
    const std::vector<int> all = Sent();
    const std::vector<int> sent(all.begin() + static_cast<long>(before), all.end());
    EXPECT_THAT(sent, ElementsAreArray(Packets(tc.key, tc.sent)));
    EXPECT_EQ(Slot(tc.key).codes[0], tc.countAfter);
    if (tc.countAfter < 64) {
      EXPECT_EQ(Slot(tc.key).codes[tc.countAfter + 1], 0xF7);
    }
    EXPECT_EQ(shown, "PROGRAM KEY OK  ");
    // The label is 21 characters and FormatNumber gives four for a two-digit key, which fills the
    // 25 compared.
    EXPECT_EQ(screen().Text(23, 1, 25),
              "NOW PROGRAM KEY NO. :" + FormatNumber(tc.key) + (tc.key < 10 ? " " : ""));
    const auto& stored = port->keyboard().memory().keys[static_cast<std::size_t>(tc.key)];
    // The keyboard stores the codes without the end marker, so the expected bytes stop at the
    // count.
    EXPECT_EQ(
        std::vector<int>(stored.begin(), stored.end()),
        std::vector<int>(tc.sent.begin(), tc.sent.begin() + std::min<long>(tc.countAfter, 64)));
  }
  // The first byte of each download went to the controller's output port after D1.
  EXPECT_EQ(Trace().substr(0, 12), "cc D1\nop F1\n");
}

TEST_F(KeyDownload, AllEmptyKeys) {
  keys.Add(" ");
  std::string shown, prompt;
  keys.onRead = [&] {
    shown = Status();
    prompt = screen().Text(25, 25, 27);
  };
  const int beeps = screen().beeps();
  DownloadKeyCodes(c(), editor, DownloadScope::kAllKeys);
  std::vector<int> expected;
  for (int key = 1; key <= 84; ++key) {
    const auto p = Packets(key, {0xF7});
    expected.insert(expected.end(), p.begin(), p.end());
  }
  // 84 keys with one five-byte packet each, as an empty key still sends its end marker.
  EXPECT_EQ(Sent().size(), 420u);
  EXPECT_THAT(Sent(), ElementsAreArray(expected));
  EXPECT_EQ(shown, "PROGRAM OK      ");
  EXPECT_EQ(prompt, "<Press any key to continue>");
  EXPECT_EQ(screen().beeps() - beeps, 1);
  EXPECT_EQ(keys.left(), 0u);
}

class KeyDownloadFault : public EditorTest {
 protected:
  // Keys 1..4 are one packet each (attempts 1..20); key 5 holds 1C F0 1C and its second
  // packet's data byte (attempt 27) is never answered, through all seven tries.
  KeyDownloadFault() : EditorTest("mute@27-33") {}
};

TEST_F(KeyDownloadFault, FailedKeyIsSentToItsEndAndStopsTheDownload) {
  SetCodes(5, {0x1C, 0xF0, 0x1C});
  // Key 6 has codes too, but the expected bytes end with key 5, so going on after the failure
  // would be noticed.
  SetCodes(6, {0x1C, 0xF0, 0x1C});
  keys.Add(" ");
  std::string shown;
  keys.onRead = [&] { shown = Status(); };
  const int beeps = screen().beeps();
  DownloadKeyCodes(c(), editor, DownloadScope::kAllKeys);
  std::vector<int> expected;
  for (int key = 1; key <= 5; ++key) {
    const auto p =
        Packets(key, key < 5 ? std::vector<int>{0xF7} : std::vector<int>{0x1C, 0xF0, 0x1C, 0xF7});
    expected.insert(expected.end(), p.begin(), p.end());
  }
  // Each byte once, whatever its resends (no two bytes in a row are alike here).
  std::vector<int> once;
  int mutedTries = 0;
  const std::vector<int> sent = Sent();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (i == 0 || sent[i] != sent[i - 1]) once.push_back(sent[i]);
    // Attempts count from 1 and indices from 0, so attempts 27 to 33 are indices 26 to 32. Key 5's
    // first packet is attempts 21 to 25 and the next F1 is 26, which makes 27 the data byte F0.
    if (i >= 26 && i < 33) mutedTries += sent[i] == 0xF0;
  }
  EXPECT_THAT(once, ElementsAreArray(expected));
  EXPECT_EQ(mutedTries, 7);
  EXPECT_EQ(shown, "PROGRAM FAIL    ");
  EXPECT_EQ(screen().beeps() - beeps, 3);
}

class KeyDownloadRestart : public EditorTest {
 protected:
  // The keyboard restarts instead of taking the F4 of key 1's first packet (its fifth byte:
  // D1's first byte goes to the controller's output port).
  KeyDownloadRestart() : EditorTest("reset@5") {}
};

// A keyboard that restarted has lost the packet it was taking: sending the F4 again would
// end no frame, and the key would be reported programmed without its first code.
TEST_F(KeyDownloadRestart, LostPacketIsSentAgainWhole) {
  SetCodes(1, {0x1C, 0xF0, 0x1C});
  editor.selected = 0;
  keys.Add(" ");
  std::string shown;
  keys.onRead = [&] { shown = Status(); };
  DownloadKeyCodes(c(), editor, DownloadScope::kSelectedKey);
  std::vector<int> expected = Packets(1, {0x1C});
  const std::vector<int> all = Packets(1, {0x1C, 0xF0, 0x1C, 0xF7});
  expected.insert(expected.end(), all.begin(), all.end());
  EXPECT_THAT(Sent(), ElementsAreArray(expected));
  EXPECT_EQ(shown, "PROGRAM KEY OK  ");
  const auto& stored = port->keyboard().memory().keys[1];
  EXPECT_EQ(std::vector<int>(stored.begin(), stored.end()), (std::vector<int>{0x1C, 0xF0, 0x1C}));
}

TEST(KeyDownloadPort, PortThatCannotBeOpenedFailsWithItsReason) {
  test::UnlentPort port("port busy");
  EditorKeys keys;
  Console c(port, keys);
  Editor e;
  std::string shown;
  keys.onRead = [&] { shown = c.screen.Text(24, 65, 15) + "|" + c.screen.Text(23, 1, 9); };
  keys.Add(" ");
  DownloadKeyCodes(c, e, DownloadScope::kAllKeys);
  // The port's reason stands at the start of row 23, where the key number appears in other
  // downloads.
  EXPECT_EQ(shown, "PROGRAM FAIL   |port busy");
  EXPECT_EQ(c.screen.beeps(), 3);
  // The keyboard's memory still equals a new one's, so the failed download stored nothing.
  EXPECT_TRUE(port.keyboard().memory() == sim::NewKeyboardMemory());
}

}  // namespace
}  // namespace tq780::console
