#include "console/key_map_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/editor_menus.h"
#include "console/editor_test_fixture.h"
#include "console/layout_screen.h"
#include "layout/key_map_file.h"

namespace tq780::console {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line reads it.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file image with every key holding 1C F0 1C, and `key` holding `codes`.
std::string Image(std::initializer_list<std::pair<int, std::vector<int>>> keys = {}) {
  std::string image(layout::kKeyMapFileSize, '\0');
  for (int k = 1; k <= 84; ++k) {
    // A record is 65 bytes, a count and 64 codes. Key 1 starts at byte 0 and key 2 at byte 65, and
    // 84 keys make 5460 bytes.
    const std::size_t at = static_cast<std::size_t>((k - 1) * 65);
    image[at] = 3;
    image[at + 1] = 0x1C;
    image[at + 2] = static_cast<char>(0xF0);
    image[at + 3] = 0x1C;
  }
  for (const auto& [k, codes] : keys) {
    const std::size_t at = static_cast<std::size_t>((k - 1) * 65);
    // The codes are written over the 1C F0 1C already there. An empty list therefore sets the
    // count to 0 but leaves 1C as the first entry, which the default map test relies on.
    image[at] = static_cast<char>(codes.size());
    // Stops at 64 codes so that a longer list cannot run into the next key's record.
    for (std::size_t i = 0; i < codes.size() && i < 64; ++i)
      image[at + 1 + i] = static_cast<char>(codes[i]);
  }
  return image;
}

class KeyMapFiles : public EditorTest {
 protected:
  // The commands write on top of the editor's screen, so it has to be drawn before a test calls
  // them.
  KeyMapFiles() {
    DrawLayoutScreen(c());
    ShowSelectedKey(c(), editor);
  }
  // Types `name` and Enter at the file name prompt.
  void Name(const std::string& name) {
    for (char ch : name) keys.Add(std::string(1, ch));
    keys.Add(kEnter);
  }
};

TEST_F(KeyMapFiles, SaveRightAfterStartUp) {
  Name("");
  SaveKeyMap(c(), editor);
  std::string expected;
  // At start-up a key has count 0 and F7 in entry 1. The length 2 is given because the first byte
  // is a zero, which would otherwise end the string.
  for (int k = 1; k <= 84; ++k) expected += std::string("\x00\xF7", 2) + std::string(63, '\0');
  EXPECT_EQ(ReadAll("TQ780-U.KEY"), expected);
  EXPECT_EQ(Status().substr(0, 14), "SAVE OK       ");
}

TEST_F(KeyMapFiles, SaveAndLoadBackWithTheDefaultName) {
  std::string prompt;
  keys.onRead = [&] { prompt = screen().Text(23, 1, 39); };
  SetCodes(3, {0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12});
  SetCodes(84, {0xE0, 0x14, 0xE0, 0xF0, 0x14});
  Name("");
  SaveKeyMap(c(), editor);
  EXPECT_EQ(prompt, "KEYIN KEYCODE FILENAME [TQ780-U.KEY] : ");
  const layout::KeyMap before = editor.keyMap;
  // Emptying the map makes sure that what is compared afterwards came from the file.
  ClearAllKeys(editor.keyMap);
  keys.onRead = nullptr;
  Name("");
  LoadKeyMap(c(), editor);
  EXPECT_EQ(Status().substr(0, 16), "LOAD OK         ");
  for (int k = 1; k <= 84; ++k) {
    // Entries 0 to 64 are compared because those are the 65 that a record stores.
    for (int j = 0; j <= 64; ++j) ASSERT_EQ(Slot(k).codes[j], before[k].codes[j]) << k << " " << j;
  }
  EXPECT_THAT(Names(3), ElementsAre("<Shift>", "A"));
  // E0 has no name in the table and shows as "<UNKNOW>" both times. 14 gives "<Ctrl>", and the
  // release F0 14 at the end adds no stroke.
  EXPECT_THAT(Names(84), ElementsAre("<UNKNOW>", "<Ctrl>", "<UNKNOW>"));
  EXPECT_THAT(Names(1), ElementsAre());
}

TEST_F(KeyMapFiles, EmptyNameIsTheUserKeyMap) {
  // A name of spaces is trimmed to nothing and so counts as an empty answer.
  Name("   ");
  EXPECT_EQ(AskFileName(c()), "TQ780-U.KEY");
  EXPECT_EQ(screen().Text(23, 1, 50), "KEYIN KEYCODE FILENAME [TQ780-U.KEY] : TQ780-U.KEY");
}

TEST_F(KeyMapFiles, DefaultKeyMapCorrections) {
  // Key 71 has too few codes and key 78 too many, so both must be replaced by the fixed strings.
  // Key 5 has a count of 0. Key 28 keeps 1C, which gives its first name "A".
  WriteAll("TQ780.KEY", Image({{71, {0x1C}}, {78, {0x15, 0xF0, 0x15, 0x16}}, {5, {}}}));
  LoadDefaultKeyMap(c(), editor);
  EXPECT_EQ(Status().substr(0, 16), "LOAD OK         ");
  EXPECT_THAT(Codes(71), ElementsAre(0x78, 0xF0, 0x78));
  EXPECT_THAT(Names(71), ElementsAre("<F11>"));
  EXPECT_THAT(Codes(78), ElementsAre(0x07, 0xF0, 0x07));
  EXPECT_THAT(Names(78), ElementsAre("<F12>"));
  EXPECT_THAT(Names(28), ElementsAre("A", "0"));
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  EXPECT_THAT(Names(1), ElementsAre("A"));
  // A key without codes still gets the name of its first entry.
  EXPECT_THAT(Codes(5), ElementsAre());
  EXPECT_THAT(Names(5), ElementsAre("A"));
}

TEST_F(KeyMapFiles, IncompleteFilesLeaveTheKeyMapUnchanged) {
  std::filesystem::create_directory("folder.KEY");
  // Neither may hold the editor: a FIFO nobody writes, a file that never ends.
  ASSERT_EQ(::mkfifo("fifo.KEY", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero.KEY");
  // One byte short of a full file, the closest an incomplete file can come to being accepted.
  const std::string shortImage = Image().substr(0, layout::kKeyMapFileSize - 1);
  const struct {
    bool defaultMap;  // F1, else F2 with the name
    const char* name;
    const char* content;  // nullptr: no file (a folder for "folder.KEY")
    const char* shown;
  } cases[] = {
      {true, "TQ780.KEY", shortImage.c_str(), "LOAD TQ780.KEY FILE FAILURE."},
      {true, "TQ780.KEY", nullptr, "LOAD TQ780.KEY FILE FAILURE."},
      {false, "short.KEY", shortImage.c_str(), "LOAD short.KEY FILE FAILURE."},
      {false, "folder.KEY", nullptr, "LOAD folder.KEY FILE FAILURE."},
      {false, "fifo.KEY", nullptr, "LOAD fifo.KEY FILE FAILURE."},
      {false, "zero.KEY", nullptr, "LOAD zero.KEY FILE FAILURE."},
  };
  SetCodes(9, {0x1C, 0xF0, 0x1C});
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Removed before each case, so that the second one does not find the short file written by the
    // first.
    std::filesystem::remove("TQ780.KEY");
    // The length is passed because the image contains zero bytes. Taken as a plain C string it
    // would end after 03 1C F0 1C, four bytes in.
    if (tc.content) WriteAll(tc.name, std::string(tc.content, layout::kKeyMapFileSize - 1));
    const layout::KeyMap before = editor.keyMap;
    if (!tc.defaultMap) Name(tc.name);
    std::string shown;
    // The characters of the name are read through the same hook. The last read is the space at the
    // failure screen, so that screen is what stays in shown.
    keys.onRead = [&] { shown = screen().Row(1) + screen().Row(25); };
    keys.Add(" ");
    const int beeps = screen().beeps();
    if (tc.defaultMap) {
      LoadDefaultKeyMap(c(), editor);
    } else {
      LoadKeyMap(c(), editor);
    }
    keys.onRead = nullptr;
    EXPECT_THAT(shown, HasSubstr(tc.shown));
    EXPECT_THAT(shown, HasSubstr("<Press any key to continue>"));
    EXPECT_EQ(screen().beeps() - beeps, 1);
    EXPECT_EQ(keys.left(), 0u);
    for (int k = 1; k <= 84; ++k) {
      ASSERT_EQ(editor.keyMap[k].codes, before[k].codes) << k;
      // Names are compared too, because a load of the default map writes them as well as the
      // codes.
      ASSERT_EQ(editor.keyMap[k].names, before[k].names) << k;
    }
    EXPECT_EQ(screen().Text(24, 1, 65), kPromptLine);  // the editor is back
  }
}

TEST_F(KeyMapFiles, MissingOrEmptyNamedFileIsNotFound) {
  WriteAll("empty.KEY", "");
  SetCodes(9, {0x1C, 0xF0, 0x1C});
  for (const char* name : {"nothing.KEY", "empty.KEY"}) {
    // No further key is queued, as these two cases return to the editor without waiting for one.
    Name(name);
    LoadKeyMap(c(), editor);
    EXPECT_EQ(Status().substr(0, 14), "FILE NOT FOUND");
    EXPECT_THAT(Codes(9), ElementsAre(0x1C, 0xF0, 0x1C));
  }
}

// Started from the home folder, the installed TQ780.KEY and a user's TQ780-U.KEY in the data
// folder load by their bare names; the working folder's file wins, and a path is not looked up.
TEST_F(KeyMapFiles, BareNamesLoadFromTheDataFolders) {
  const std::string data = "installed";
  std::filesystem::create_directory(data);
  c().dataFolders = {".", data};
  WriteAll(data + "/TQ780.KEY", Image({{4, {0x1B, 0xF0, 0x1B}}}));
  WriteAll(data + "/TQ780-U.KEY", Image({{4, {0x23, 0xF0, 0x23}}}));
  const struct {
    const char* typed;
    int code;  // key 4's first code after the load; 0: not found
  } cases[] = {{"TQ780.KEY", 0x1B}, {"", 0x23}, {"./TQ780.KEY", 0}, {"nothing.KEY", 0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.typed);
    SetCodes(4, {0x1C, 0xF0, 0x1C});
    Name(t.typed);
    LoadKeyMap(c(), editor);
    if (t.code) {
      EXPECT_EQ(Status().substr(0, 7), "LOAD OK");
      EXPECT_THAT(Codes(4), ElementsAre(t.code, 0xF0, t.code));
    } else {
      EXPECT_EQ(Status().substr(0, 14), "FILE NOT FOUND");
      EXPECT_THAT(Codes(4), ElementsAre(0x1C, 0xF0, 0x1C));
    }
  }
  WriteAll("TQ780.KEY", Image({{4, {0x2B, 0xF0, 0x2B}}}));
  Name("TQ780.KEY");
  LoadKeyMap(c(), editor);
  EXPECT_THAT(Codes(4), ElementsAre(0x2B, 0xF0, 0x2B));
}

TEST_F(KeyMapFiles, LongerFileLoadsAndLargeCountsAreCut) {
  // Key 2's count byte says 200: shown and sent as 64.
  std::string image = Image({{2, std::vector<int>(64, 0x29)}}) + "extra bytes";
  // Byte 65 is the count of key 2, since (2 - 1) * 65 = 65. Image had set it to 64.
  image[65] = static_cast<char>(200);
  WriteAll("long.KEY", image);
  Name("long.KEY");
  LoadKeyMap(c(), editor);
  EXPECT_EQ(Status().substr(0, 16), "LOAD OK         ");
  EXPECT_THAT(Codes(1), ElementsAre(0x1C, 0xF0, 0x1C));
  // The load keeps the count as the file has it, and the limit of 64 is applied when the key is
  // shown.
  EXPECT_EQ(Slot(2).codes[0], 200);
  editor.selected = 1;
  ShowSelectedKey(c(), editor);
  EXPECT_EQ(screen().Text(18, 1, 30), "SCAN CODE LENGTH [MAX.64]: 64 ");
}

TEST_F(KeyMapFiles, SaveThatCannotBeWrittenKeepsTheEditor) {
  std::filesystem::create_directory("taken.KEY");
  // The first name lies in a folder that does not exist. The second is itself a folder, which the
  // save must not replace.
  for (const char* name : {"no/such/folder/x.KEY", "taken.KEY"}) {
    SCOPED_TRACE(name);
    Name(name);
    std::string shown;
    keys.onRead = [&] { shown = screen().Row(1); };
    keys.Add(" ");
    SaveKeyMap(c(), editor);
    keys.onRead = nullptr;
    EXPECT_THAT(shown, HasSubstr(std::string("SAVE ") + name + " FILE FAILURE."));
    EXPECT_EQ(screen().Text(24, 1, 65), kPromptLine);
  }
  EXPECT_TRUE(std::filesystem::is_directory("taken.KEY"));
  // No temporary file is left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // the layout form and the link trace
}

TEST_F(KeyMapFiles, SaveReplacesAnOldFile) {
  WriteAll("mine.KEY", "old");
  // What a save that was killed left behind is removed by the next save of that name.
  const pid_t ended = ::fork();
  // The child ends at once and is waited for, which gives a process number that belongs to no
  // running process. The leftover file below carries that number in its name. _exit keeps the
  // child from running the test program's exit handlers.
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string stale = "mine.KEY.tmp" + std::to_string(ended) + "-0";
  WriteAll(stale, "half");
  SetCodes(1, {0x1C, 0xF0, 0x1C});
  Name("  mine.KEY  ");
  SaveKeyMap(c(), editor);
  const std::string saved = ReadAll("mine.KEY");
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(layout::kKeyMapFileSize));
  // Count 3, the codes 1C F0 1C, and a zero for the unused fourth entry.
  EXPECT_EQ(saved.substr(0, 5), std::string("\x03\x1C\xF0\x1C\x00", 5));
  EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
}  // namespace tq780::console
