/*
 * Tests the file functions on real files in a temporary folder, and the slot conversion purely in
 * memory. The file cases use the fixture, whose folder is made before each test and removed after
 * it; the conversion needs no folder and so is a plain TEST.
 */
#include "layout/key_map_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tq780::layout {
namespace {

// Each test works in a fresh folder of its own.
class KeyMapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. The folder is cleared
    // first in case an earlier run with the same id left files behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("key_map_file_test." + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  void Write(const char* name, const std::string& bytes) const {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a test reads it.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(KeyMapFileTest, ReadTellsAbsentFromBroken) {
  std::string whole(kKeyMapFileSize, '\0');
  whole[kKeyMapRecordSize] = 3;  // key 2's count
  const struct {
    const char* name;
    const char* content;  // nullptr: no file
    std::size_t size;
    KeyMapRead result;
  } cases[] = {
      {"missing.KEY", nullptr, 0, KeyMapRead::kAbsent},
      {"empty.KEY", "", 0, KeyMapRead::kAbsent},
      {"short.KEY", whole.data(), whole.size() - 1, KeyMapRead::kFailed},
      {"whole.KEY", whole.data(), whole.size(), KeyMapRead::kOk},
  };
  for (const auto& c : cases) {
    if (c.content) Write(c.name, std::string(c.content, c.size));
    KeyMapImage image;
    // A fill that occurs nowhere in the written content shows whether a read touched the image.
    image.fill(0xAA);
    std::string reason;
    EXPECT_EQ(ReadKeyMapFile(Path(c.name), &image, &reason), c.result) << c.name;
    if (c.result == KeyMapRead::kOk) {
      EXPECT_EQ(image[kKeyMapRecordSize], 3) << c.name;
    } else {
      EXPECT_EQ(image[0], 0xAA) << c.name << ": the image is only written by a good read";
    }
    if (c.result == KeyMapRead::kFailed) {
      EXPECT_EQ(reason, "not a key map: it holds 5459 bytes, a key map 5460 bytes (84 keys of 65)");
    }
  }
}

TEST_F(KeyMapFileTest, BytesAfterTheKeyMapAreIgnoredAndAWriteGivesTheKeyMapBack) {
  std::string bytes(kKeyMapFileSize, '\0');
  // Multiplying by 7 runs through all 256 byte values, so zeros, line ends and bytes above 127
  // must survive both directions.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  Write("long.KEY", bytes + "tail");
  KeyMapImage image{};
  ASSERT_EQ(ReadKeyMapFile(Path("long.KEY"), &image), KeyMapRead::kOk);
  ASSERT_TRUE(WriteKeyMapFile(Path("again.KEY"), image));
  std::ifstream in(Path("again.KEY"), std::ios::binary);
  // Comparing the whole file also proves that "tail" was not carried over.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST(KeyMapImage, ARecordHoldsTheCountAndSixtyFourCodesOfItsKey) {
  KeyMap keyMap{};
  for (int key = 1; key <= 84; ++key) {
    KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    slot.codes[0] = static_cast<std::int16_t>(key);
    // For key 1 this is 0x101, which must come back as 1.
    slot.codes[64] = static_cast<std::int16_t>(0x100 + key);  // kept as its low byte
    slot.codes[65] = 0x55;                                    // not stored
  }
  keyMap[85].codes[0] = 9;  // slots past 84 are not the file's
  const KeyMapImage image = KeyMapToImage(keyMap);
  for (int key = 1; key <= 84; ++key) {
    // Each record starts with the count, so at + 64 is its last byte and the next one belongs to
    // the following key.
    const std::size_t at = static_cast<std::size_t>((key - 1) * kKeyMapRecordSize);
    EXPECT_EQ(image[at], key);
    EXPECT_EQ(image[at + 64], key);
  }

  KeyMap back{};
  // Values set beforehand in places the image does not hold, to show that they survive.
  back[3].codes[65] = 0x1C;
  back[3].names[1] = "A";
  ImageToKeyMap(image, back);
  EXPECT_EQ(back[84].codes[0], 84);
  EXPECT_EQ(back[84].codes[64], 84);
  EXPECT_EQ(back[3].codes[65], 0x1C);  // entries 65..70 and the names are left as they are
  EXPECT_EQ(back[3].names[1], "A");
  EXPECT_EQ(back[85].codes[0], 0);
}

}  // namespace
}  // namespace tq780::layout
