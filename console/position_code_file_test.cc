/*
 * Checks how position codes are written to and read back from a file, both ways through the real
 * file system. The tests write TQ780.KEY with the code under test or as raw bytes, read it back,
 * and compare the codes, the error kind, the count of numbers and the message the operator would
 * see. They use bare relative names, which works because the fixture gives each test an empty
 * working folder of its own. The last test reads the shipped key map from the data folder instead,
 * since both formats go by the same file name and must not be mistaken for each other.
 */
#include "keyboard/position_code_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>

#include "console/screen_test_fixture.h"
#include "layout/key_map_file.h"

namespace tq780::console {
namespace {

using PositionCodeFileTest = ScreenTest;

// Binary mode keeps line ends and zero bytes exactly as given. The temporary stream closes at the
// end of the statement, so the bytes are on file before a reader opens it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` numbers from `first` on, one per line in the console number format.
std::string Numbers(int count, int first = 0) {
  std::string text;
  // The remainder keeps every number within 0..255, so a long run from a high start would go on
  // from 0 after 255.
  for (int i = 0; i < count; ++i) text += " " + std::to_string((first + i) % 256) + " \r\n";
  return text;
}

TEST_F(PositionCodeFileTest, WrittenNumbersReadBackAsWritten) {
  keyboard::PositionCodes codes;
  // Each position gets a different value, so a shifted or swapped position shows up in the
  // comparison.
  std::iota(codes.begin(), codes.end(), 100);  // 100..227
  ASSERT_TRUE(keyboard::WritePositionCodeFile("TQ780.KEY", codes, keyboard::kPositionRoom));
  const std::string bytes = ReadFile("TQ780.KEY");
  // Spelled out by hand so that the format does not rest on the Numbers helper alone: " 100 " and
  // its line end take 7 characters, " 101 " the other 5.
  EXPECT_EQ(bytes.substr(0, 12), " 100 \r\n 101 ");
  EXPECT_EQ(bytes, Numbers(128, 100));

  keyboard::PositionCodes back{};
  // No file number can be -1, so an entry that still holds it was not stored.
  back.fill(-1);
  const keyboard::PositionFileRead r = keyboard::ReadPositionCodeFile("TQ780.KEY", &back);
  EXPECT_EQ(r.error, keyboard::PositionFileError::kNone);
  // The count covers all 128 numbers in the file, though only the first 84 are stored.
  EXPECT_EQ(r.numbers, 128);
  for (int p = 0; p < keyboard::kPositionRoom; ++p) {
    // Only positions 0..83 are taken from the file.
    EXPECT_EQ(back[static_cast<std::size_t>(p)], p < keyboard::kPositionCount ? 100 + p : -1) << p;
  }
}

// A new file takes the old one's place whole: a run killed while it writes leaves the old
// file, or the new one, never half of one. A temporary file such a run left is removed.
TEST_F(PositionCodeFileTest, WritingReplacesTheFileWholeAndRemovesStaleTemporaryFiles) {
  WriteFile("TQ780.KEY", Numbers(84, 1));
  // A second name for the old file's content. Writing in place would change what both names show,
  // while putting a new file under the name leaves this one with the old numbers.
  std::filesystem::create_hard_link("TQ780.KEY", "old-link");
  // The child ends at once and is waited for, which gives the id of a process that no longer runs.
  // It leaves by _exit so that it does not run the test program's exit handlers or flush its
  // copied output buffers.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string stale = "TQ780.KEY.tmp" + std::to_string(ended);
  WriteFile(stale, " 1 \r\n");

  keyboard::PositionCodes codes;
  codes.fill(keyboard::kNoKeyCode);
  ASSERT_TRUE(keyboard::WritePositionCodeFile("TQ780.KEY", codes, keyboard::kPositionRoom));
  std::string all96;
  for (int i = 0; i < keyboard::kPositionRoom; ++i) all96 += " 96 \r\n";
  EXPECT_EQ(ReadFile("TQ780.KEY"), all96);
  EXPECT_EQ(ReadFile("old-link"), Numbers(84, 1));  // not written in place
  EXPECT_FALSE(std::filesystem::exists(stale));
  // Covers the writer's own temporary file as well as the stale one.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(PositionCodeFileTest, TextFormIsAnySpacingOfEnoughWholeNumbers) {
  // The first 84 numbers of every case are 0..83, so one check serves all: the second case has 0
  // to 3 by hand, then 80 numbers from 4 on.
  const std::string cases[] = {
      Numbers(84), "0 1\t2\n3\r\n" + Numbers(80, 4),  // blanks, tabs, bare line ends
      Numbers(84) + "255\r\n-0\r\n+7",  // more numbers than needed, signs, no last line end
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    WriteFile("TQ780.KEY", text);
    keyboard::PositionCodes codes{};
    EXPECT_EQ(keyboard::ReadPositionCodeFile("TQ780.KEY", &codes).error,
              keyboard::PositionFileError::kNone);
    for (int p = 0; p < keyboard::kPositionCount; ++p)
      EXPECT_EQ(codes[static_cast<std::size_t>(p)], p);
  }
}

TEST_F(PositionCodeFileTest, AnythingElseIsRefusedWithoutTouchingTheCodes) {
  struct Case {
    std::string bytes;
    keyboard::PositionFileError error;
    // Good numbers before the one refused, or all of them when there are too few. Messages count
    // from 1, so 5 good numbers followed by 256 name number 6.
    int numbers;
    const char* message;
  };
  // Items after the 84th are checked too, as the 1.5 case shows. The last case gives its length of
  // 5 explicitly and adds 5455 zero bytes, which makes 5460, the size of the shipped key map.
  const Case cases[] = {
      {"", keyboard::PositionFileError::kEmpty, 0, "TQ780.KEY IS EMPTY"},
      {Numbers(83), keyboard::PositionFileError::kTooFew, 83,
       "TQ780.KEY HOLDS 83 NUMBERS, 84 NEEDED"},
      {"  \r\n", keyboard::PositionFileError::kTooFew, 0, "TQ780.KEY HOLDS 0 NUMBERS, 84 NEEDED"},
      {Numbers(5) + " 256 \r\n" + Numbers(90), keyboard::PositionFileError::kOutOfRange, 5,
       "TQ780.KEY: NUMBER 6 IS NOT 0..255"},
      {" -1 \r\n" + Numbers(90), keyboard::PositionFileError::kOutOfRange, 0,
       "TQ780.KEY: NUMBER 1 IS NOT 0..255"},
      {" 99999999999999999999 \r\n" + Numbers(90), keyboard::PositionFileError::kOutOfRange, 0,
       "TQ780.KEY: NUMBER 1 IS NOT 0..255"},
      {Numbers(2) + " 12a \r\n" + Numbers(90), keyboard::PositionFileError::kNotNumbers, 2,
       "TQ780.KEY: ITEM 3 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)"},
      {Numbers(84) + " 1.5 \r\n", keyboard::PositionFileError::kNotNumbers, 84,
       "TQ780.KEY: ITEM 85 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)"},
      {Numbers(90) + " - ", keyboard::PositionFileError::kNotNumbers, 90,
       "TQ780.KEY: ITEM 91 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)"},
      {std::string("\x03\x76\xF0\x76\xF7", 5) + std::string(5455, '\0'),
       keyboard::PositionFileError::kNotNumbers, 0,
       "TQ780.KEY: ITEM 1 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    WriteFile("TQ780.KEY", k.bytes);
    keyboard::PositionCodes codes;
    // A reader that stored numbers before finding the bad one would put 0 at position 0 in the
    // cases that start with good numbers.
    codes.fill(7);
    const keyboard::PositionFileRead r = keyboard::ReadPositionCodeFile("TQ780.KEY", &codes);
    EXPECT_EQ(r.error, k.error);
    EXPECT_EQ(r.numbers, k.numbers);
    EXPECT_EQ(keyboard::DescribePositionFileError("TQ780.KEY", r), k.message);
    for (int v : codes) ASSERT_EQ(v, 7);
  }

  // The loop's last file has to go first, both for the missing-file read and to free the name for
  // the folder made below.
  std::filesystem::remove("TQ780.KEY");
  keyboard::PositionCodes codes{};
  const keyboard::PositionFileRead missing = keyboard::ReadPositionCodeFile("TQ780.KEY", &codes);
  EXPECT_EQ(missing.error, keyboard::PositionFileError::kMissing);
  EXPECT_EQ(keyboard::DescribePositionFileError("TQ780.KEY", missing), "TQ780.KEY NOT FOUND");

  // A folder of that name is refused, not read (reading one fails) nor taken as empty.
  std::filesystem::create_directory("TQ780.KEY");
  const keyboard::PositionFileRead folder = keyboard::ReadPositionCodeFile("TQ780.KEY", &codes);
  EXPECT_EQ(folder.error, keyboard::PositionFileError::kUnreadable);
  EXPECT_EQ(keyboard::DescribePositionFileError("TQ780.KEY", folder),
            "TQ780.KEY CANNOT BE READ: NOT A REGULAR FILE (A FOLDER)");
}

// The shipped TQ780.KEY is the editor's default key map: whole for F1, refused as codes.
TEST_F(PositionCodeFileTest, ShippedKeyMapIsAWholeKeyMapAndNoPositionCodes) {
  const std::string path = std::string(TQ780_DATA_DIR) + "/TQ780.KEY";
  layout::KeyMapImage image{};
  // Stops the test on failure, since the record checks below index into the image.
  ASSERT_EQ(layout::ReadKeyMapFile(path, &image), layout::KeyMapRead::kOk);
  EXPECT_EQ(std::filesystem::file_size(path), 5460u);
  // Keys count from 1, so key 1 starts at offset 0. A record's first byte is its code count, and
  // the slice takes that byte, the codes and the end marker: a count of 3 gives 5 bytes, a free
  // key's 0 gives 2.
  auto record = [&](int key) {
    const std::size_t at = static_cast<std::size_t>(layout::kKeyMapRecordSize * (key - 1));
    return std::vector<int>(image.begin() + static_cast<long>(at),
                            image.begin() + static_cast<long>(at) + 1 + image[at] + 1);
  };
  EXPECT_EQ(record(1), (std::vector<int>{3, 0x76, 0xF0, 0x76, 0xF7}));  // Esc
  EXPECT_EQ(record(28), (std::vector<int>{6, 0x45, 0xF0, 0x45, 0x45, 0xF0, 0x45, 0xF7}));
  EXPECT_EQ(record(71), (std::vector<int>{3, 0x78, 0xF0, 0x78, 0xF7}));              // F11
  EXPECT_EQ(record(78), (std::vector<int>{3, 0x07, 0xF0, 0x07, 0xF7}));              // F12
  EXPECT_EQ(record(77), (std::vector<int>{5, 0xE0, 0x72, 0xE0, 0xF0, 0x72, 0xF7}));  // Down
  EXPECT_EQ(record(84), (std::vector<int>{0, 0xF7}));                                // free

  keyboard::PositionCodes codes{};
  EXPECT_EQ(keyboard::ReadPositionCodeFile(path, &codes).error,
            keyboard::PositionFileError::kNotNumbers);
}

}  // namespace
}  // namespace tq780::console
