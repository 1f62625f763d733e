/*
 * Tests the conversion between key maps and layouts, both directly and through the layout file
 * functions. The shipped key map serves as real input, and small layouts built by hand cover
 * refusals and the text about what was dropped.
 */
#include "layout/key_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "layout/files.h"
#include "layout/layout_file.h"

namespace tq780::layout {
namespace {

KeyMapImage ShippedKeyMap() {
  KeyMapImage image{};
  // ASSERT needs a function that returns void, so a failed read is recorded here and the zeroed
  // image is still returned.
  EXPECT_EQ(ReadKeyMapFile(TQ780_DATA_DIR "/TQ780.KEY", &image), KeyMapRead::kOk);
  return image;
}

// The shipped key map with the bytes after each key's codes (its end marker F7) made 0.
KeyMapImage WithoutTails(KeyMapImage image) {
  // Clears from the byte after the last code to the end of the record: with a count of 3, offsets
  // 4 to 64. The counts must be 64 or less, or the range would start past its end.
  for (size_t at = 0; at < image.size(); at += 65) {
    std::fill(image.begin() + static_cast<long>(at + 1 + image[at]),
              image.begin() + static_cast<long>(at + 65), 0);
  }
  return image;
}

TEST(KeyMap, AKeyMapGoesThroughTheLayoutFileUnchanged) {
  const KeyMapImage shipped = ShippedKeyMap();
  const KeyMapImage image = WithoutTails(shipped);
  // If the shipped file had no such tails, the comparison below would prove less than it seems to.
  ASSERT_NE(image, shipped);  // the fixture differs from the file only in those bytes
  Layout layout;
  ASSERT_EQ(KeyMapToLayout(shipped, &layout), "");
  EXPECT_EQ(layout.key(1).codes, (std::vector<uint8_t>{0x76, 0xF0, 0x76}));
  Layout again;
  // Going through text as well shows that the layout format loses no codes.
  ASSERT_EQ(ReadLayoutText(WriteLayoutText(layout), "k.toml", &again), "");
  std::string dropped;
  EXPECT_EQ(LayoutToKeyMap(again, &dropped), image);
  EXPECT_EQ(dropped, "");
}

TEST(KeyMap, KeysAreNamedInRuns) {
  EXPECT_EQ(KeysText({5}), "key 5");
  EXPECT_EQ(KeysText({1, 2, 3, 9, 11, 12}), "keys 1-3, 9, 11-12");
}

TEST(KeyMap, ACountAbove64IsRefused) {
  KeyMapImage image{};
  // Offset 390 is the count byte of key 7, and 65 is the lowest count that is refused.
  image[65 * 6] = 65;
  Layout layout;
  EXPECT_EQ(KeyMapToLayout(image, &layout), "key 7 has a code count of 65, above 64");
}

TEST(KeyMap, LabelsBlocksAndSettingsAreDroppedWithOneWarning) {
  Layout layout;
  layout.key(3).label = "Tax";
  layout.key(3).codes = {0x1C, 0xF0, 0x1C};
  layout.key(10).block = Block::k2x1;
  layout.settings.buzzer = true;
  std::string dropped;
  const KeyMapImage image = LayoutToKeyMap(layout, &dropped);
  EXPECT_EQ(dropped, "labels (key 3), merged keys (key 10), settings (buzzer)");
  // Key 3's record starts at 2 * 65 = 130, so its codes are at 131 to 133 and 134 is the first
  // unused byte.
  EXPECT_EQ(image[130], 3);
  EXPECT_EQ(image[131], 0x1C);
  EXPECT_EQ(image[133], 0x1C);
  EXPECT_EQ(image[134], 0);

  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/layout_key_map_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/OUT.KEY";
  const WriteResult written = WriteLayoutFile(path, layout);
  ASSERT_TRUE(written.ok()) << written.error;
  EXPECT_EQ(
      written.warnings,
      std::vector<std::string>{path + ": labels (key 3), merged keys (key 10), settings (buzzer) "
                                      "cannot be kept in this format and are left out"});
  const ReadResult read = ReadLayoutFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.layout.key(3).codes, layout.key(3).codes);
  // The label "Tax" was dropped on writing, so the key reads back with its number as label.
  EXPECT_EQ(read.layout.key(3).label, "3");
  std::ofstream(std::string(dir) + "/SHORT.KEY", std::ios::binary) << std::string(5459, '\0');
  EXPECT_EQ(
      ReadLayoutFile(std::string(dir) + "/SHORT.KEY").error,
      std::string(dir) +
          "/SHORT.KEY: not a key map: it holds 5459 bytes, a key map 5460 bytes (84 keys of 65)");
  // rmdir removes only an empty folder, so both files go first.
  std::remove(path.c_str());
  std::remove((std::string(dir) + "/SHORT.KEY").c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace tq780::layout
