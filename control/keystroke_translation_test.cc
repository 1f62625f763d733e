/*
 * Feeds made-up keystrokes to TranslateKeystroke and compares what comes out as one line of text.
 * Both callbacks of Recorder append to the same string, so the order of events and bytes is
 * checked along with their values, and Take empties it between checks. A table covers press and
 * release key by key; further tests cover nesting, repeats, unknown codes and masked bits. The
 * last test looks at the scan-code table directly.
 */
#include "control/keystroke_translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/keystroke.h"
#include "control/scan_translation.h"

namespace tq780 {
namespace {

// Writes what the translation fires as text: "vk65" for OnVirtualKey, two hex digits a byte.
class Recorder : public KeystrokeOutput {
 public:
  void OnVirtualKey(int vk) override { Put("vk" + std::to_string(vk)); }
  void AddKeyCode(int code) override {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", code);
    Put(hex);
  }
  // Leaves an empty string behind, so a check sees only what was fired since the previous Take.
  std::string Take() { return std::exchange(text_, std::string()); }

 private:
  void Put(const std::string& s) { text_ += (text_.empty() ? "" : " ") + s; }
  std::string text_;
};

constexpr uint32_t kPress = 0;
constexpr uint32_t kRepeat = kWasDown;
constexpr uint32_t kRelease = kWasDown | kReleasing;

struct KeyRow {
  const char* key;
  int vk;
  uint32_t scan;  // set-1 code, with kExtendedKey for E0 keys
  const char* at_press;
  const char* at_release;
};

// Right Ctrl traced: 0x11D has no entry of its own, so the lookup falls back to 0x1D and finds 14.
// The press writes E0 14 and then a second E0, which belongs to the break; the release therefore
// adds just F0 14. Pause and the Windows keys write their break at the press, hence the empty last
// column.
const KeyRow kRows[] = {
    {"A", 65, 0x1E, "vk65", "1C F0 1C"},
    {"Left Shift", 16, 0x2A, "vk16 12", "F0 12"},
    {"Right Shift", 16, 0x36, "vk16 59", "F0 59"},
    {"Left Ctrl", 17, 0x1D, "vk17 14", "F0 14"},
    {"Right Ctrl", 17, 0x11D, "vk17 E0 14 E0", "F0 14"},
    {"Left Alt", 18, 0x38, "vk18 11", "F0 11"},
    {"Right Alt", 18, 0x138, "vk18 E0 11 E0", "F0 11"},
    {"Insert", 45, 0x152, "vk45", "E0 70 E0 F0 70"},
    {"Keypad Enter", 13, 0x11C, "vk13", "E0 5A E0 F0 5A"},
    {"Num Lock", 144, 0x145, "vk144", "77 F0 77"},
    {"Pause", 19, 0x45, "vk19 E1 14 77 E1 F0 14 F0 77", ""},
    {"Left Windows", 91, 0x15B, "vk91 E0 1F E0 F0 1F", ""},
    {"Right Windows", 92, 0x15C, "vk92 E0 27 E0 F0 27", ""},
    {"Menu", 93, 0x15D, "vk93 E0 2F E0 F0 2F", ""},
    {"Print Screen", 44, 0x137, "vk44", "E0 7C E0 F0 7C"},
    {"Alt + Print Screen", 44, 0x54, "vk44", "7C F0 7C"},
    {"F12", 123, 0x58, "vk123", "07 F0 07"},
    {"Keypad /", 111, 0x135, "vk111", "E0 4A E0 F0 4A"},
    {"Up", 38, 0x148, "vk38", "E0 75 E0 F0 75"},
    {"Keypad 8", 104, 0x48, "vk104", "75 F0 75"},
};

TEST(TranslateKeystroke, EachKeyAtPressAndRelease) {
  for (const KeyRow& row : kRows) {
    SCOPED_TRACE(row.key);
    Recorder out;
    TranslateKeystroke(out, row.vk, 1, row.scan | kPress);
    EXPECT_EQ(out.Take(), row.at_press);
    TranslateKeystroke(out, row.vk, 1, row.scan | kRelease);
    EXPECT_EQ(out.Take(), row.at_release);
  }
}

TEST(TranslateKeystroke, ShiftEnclosesTheKeyTypedWhileHeld) {
  Recorder out;
  TranslateKeystroke(out, 16, 1, 0x2A | kPress);
  TranslateKeystroke(out, 65, 1, 0x1E | kPress);
  TranslateKeystroke(out, 65, 1, 0x1E | kRelease);
  TranslateKeystroke(out, 16, 1, 0x2A | kRelease);
  // The press of A gives only vk65; its make and break both come at its release, still ahead of
  // the F0 12 of Shift.
  EXPECT_EQ(out.Take(), "vk16 12 vk65 1C F0 1C F0 12");
}

TEST(TranslateKeystroke, HeldKeyAddsNothingUntilReleased) {
  Recorder out;
  TranslateKeystroke(out, 65, 1, 0x1E | kPress);
  EXPECT_EQ(out.Take(), "vk65");
  for (int i = 0; i < 5; ++i) TranslateKeystroke(out, 65, 1, 0x1E | kRepeat);
  TranslateKeystroke(out, 17, 3, 0x11D | kRepeat);  // a held modifier repeats silently too
  EXPECT_EQ(out.Take(), "");
  TranslateKeystroke(out, 65, 1, 0x1E | kRelease);
  EXPECT_EQ(out.Take(), "1C F0 1C");
}

TEST(TranslateKeystroke, IgnoresWhatTheTableDoesNotKnow) {
  Recorder out;
  // 0x100 is the extended flag with no scan code: the fallback masks it to 0, which returns early.
  // 0x156 falls back to 0x56, which is unknown as well.
  for (uint32_t scan : {0x00u, 0x100u, 0x55u, 0x56u, 0x59u, 0x5Au, 0x5Eu, 0x6Fu, 0x7Fu, 0x156u}) {
    for (uint32_t state : {kPress, kRepeat, kRelease}) {
      TranslateKeystroke(out, 1, 1, scan | state);
      EXPECT_EQ(out.Take(), "") << std::hex << scan << " " << state;
    }
  }
  // A release of a key that was not down, as some platforms report a lost key.
  TranslateKeystroke(out, 65, 1, 0x1E | kReleasing);
  // kReleasing without kWasDown matches neither case of the switch and ends in its default branch.
  EXPECT_EQ(out.Take(), "");
}

TEST(TranslateKeystroke, OnlyTheLowSixteenBitsOfTheVirtualKeyAndTheStateBitsCount) {
  // 0x10041 masked with 0xFFFF is 0x41, that is 65, so the bit above the low sixteen must not show
  // in the output.
  Recorder out;
  // Context code and the repeat count change nothing.
  TranslateKeystroke(out, 0x10041, 9, 0x1E | kAltHeld | kPress);
  TranslateKeystroke(out, 65, 9, 0x1E | kAltHeld | kRelease);
  EXPECT_EQ(out.Take(), "vk65 1C F0 1C");
}

TEST(ScanTranslationTable, HoldsEveryEntryInOrder) {
  std::set<uint32_t> seen;
  for (const ScanTranslation& e : kScanTranslationTable) {
    EXPECT_NE(e.scan_key, 0u);
    EXPECT_NE(e.set2_code, 0u);
    // insert reports false for a key already present, which catches duplicate entries.
    EXPECT_TRUE(seen.insert(e.scan_key).second) << std::hex << e.scan_key;
  }
  EXPECT_EQ(kScanTranslationTable.front().scan_key, 0x01u);
  EXPECT_EQ(kScanTranslationTable.back().scan_key, 0x145u);
  EXPECT_EQ(LookUpScanCode(0x145), 0x77u);
  // Num Lock and Pause share the set-2 code 77, so the translation has to tell them apart by scan
  // code.
  EXPECT_EQ(LookUpScanCode(0x45), 0x77u);
  EXPECT_EQ(LookUpScanCode(0x54), 0x7Cu);
  EXPECT_EQ(LookUpScanCode(0x7D), 0x6Au);
  EXPECT_EQ(LookUpScanCode(0xD3), 0x71u);
  EXPECT_EQ(LookUpScanCode(0x55), 0u);
  // The lookup itself does not drop the extended flag; that fallback is in TranslateKeystroke.
  EXPECT_EQ(LookUpScanCode(0x146), 0u);
}

}  // namespace
}  // namespace tq780
