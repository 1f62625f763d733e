/*
 * Runs the console's start-up on data files and checks the tables, messages and screen it leaves.
 * The item parser and reader are tested alone first. The StartUpTest cases then write their own
 * MAKE.DAT and BREAK.DAT into a temporary folder, which StartUp gets as its only data folder, and
 * the last test loads the shipped files. Tests that loop over failures build a new TestConsole in
 * each round, because beeps and screen text would otherwise carry over.
 */
#include "console/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/data_items.h"
#include "console/test_console.h"

namespace tq780::console {
namespace {

namespace fs = std::filesystem;

TEST(DataItems, ParseItemReadsNumbersAsWritten) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"&H1C", 28}, {"28", 28},   {"FF", 0},         {"&hff", 255},      {"&O17", 15},
      {"  12", 12}, {"", 0},      {"   ", 0},        {"2.5", 3},         {"2.4", 2},
      {"-1.5", -2}, {".6", 1},    {"abc", 0},        {"12abc", 12},      {"12 34", 12},
      {"&H", 0},    {"&HFG", 15}, {"&X12", 0},       {"-32768", -32768}, {"32767", 32767},
      {"+7", 7},    {"-", 0},     {"&H7FFF", 32767}, {"0x1C", 0},        {"1E3", 1},
  };
  for (const auto& k : cases) {
    const ItemValue v = ParseItem(k.text);
    EXPECT_FALSE(v.overflow) << '"' << k.text << '"';
    EXPECT_EQ(v.value, k.value) << '"' << k.text << '"';
  }
  // 32767.5 would round to 32768 and so is out of range. &H8000 counts as 32768 and overflows; it
  // does not turn into -32768.
  for (const char* big :
       {"32768", "32767.5", "-32769", "&H8000", "&HFFFFF", "&O100000", "99999999999999999999999"}) {
    EXPECT_TRUE(ParseItem(big).overflow) << big;
  }
}

TEST(DataItems, ItemsRunOnAcrossLines) {
  std::istringstream in("1,2\n3\r\n\n 4,,5\r6,\n\n");
  ItemReader r(in);
  const struct {
    const char* text;
    int line;
  } want[] = {{"1", 1}, {"2", 1}, {"3", 2}, {"4", 4}, {"", 4}, {"5", 4}, {"6", 5}};
  for (const auto& w : want) {
    ASSERT_FALSE(r.AtEnd()) << w.text;
    EXPECT_EQ(r.Next(), w.text);
    EXPECT_EQ(r.line(), w.line) << w.text;
  }
  EXPECT_TRUE(r.AtEnd());  // the comma before the last line end holds no item
  EXPECT_EQ(r.count(), 7);

  std::istringstream dos("7,8\r\n\x1a 9\r\n");
  ItemReader d(dos);
  EXPECT_EQ(d.Next(), "7");
  EXPECT_EQ(d.Next(), "8");
  EXPECT_TRUE(d.AtEnd());  // Ctrl-Z ends the file
}

// A working folder with its own MAKE.DAT and BREAK.DAT.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tq780-startup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `count` items valued 1, 2, 3, ... (mod 200), `perLine` to a line.
  void WriteItems(const char* name, int count, int perLine, const std::string& tail = "") {
    std::ofstream out(dir_ + "/" + name);
    for (int i = 1; i <= count; ++i) {
      out << (i % 200);
      // The last item ends its line even when the line is not full, so no comma is left hanging
      // and a count of 0 writes nothing but the tail.
      out << (i % perLine == 0 || i == count ? "\r\n" : ",");
    }
    out << tail;
  }
  void WriteText(const char* name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
  }

  std::string dir_;
  TestConsole t;
};

TEST_F(StartUpTest, LoadsFullFilesWhateverTheirLines) {
  // 127 rows of 4 entries need 508 items, and 127 rows of 6 need 762. With 7 items to a line, row
  // 1 begins in the middle of the first line, at item 5.
  WriteItems("MAKE.DAT", 508, 7);
  WriteItems("BREAK.DAT", 762, 1000, "99999,junk\n");  // past the last item: never read
  const StartupResult r = StartUp(t.c, t.screens, dir_);
  ASSERT_TRUE(r.ok) << r.message;
  const Tables& tb = t.screens.keystrokes.tables;
  EXPECT_EQ(tb.make[0][1], 1);
  EXPECT_EQ(tb.make[0][4], 4);
  EXPECT_EQ(tb.make[1][1], 5);
  // Row 126, entry 4 is item 126 * 4 + 4 = 508, the last one, written as 108.
  EXPECT_EQ(tb.make[126][4], 508 % 200);
  EXPECT_EQ(tb.make[0][0], 0);  // entry 0 and rows past 126 stay 0
  EXPECT_EQ(tb.make[0][5], 0);
  EXPECT_EQ(tb.make[127][1], 0);
  EXPECT_EQ(tb.brk[1][1], 7);
  EXPECT_EQ(tb.brk[126][6], 762 % 200);
  EXPECT_EQ(tb.brk[0][7], 0);
  EXPECT_EQ(t.c.screen.beeps(), 0);
}

TEST_F(StartUpTest, FillsTheTranslationTablesAndAnEmptyKeyMap) {
  WriteItems("MAKE.DAT", 508, 4);
  WriteItems("BREAK.DAT", 762, 6);
  // Leftovers in slot 7 show that StartUp resets a used key map and does not count on a new one.
  t.screens.editor.keyMap[7].codes[0] = 3;
  t.screens.editor.keyMap[7].names[1] = "A";
  ASSERT_TRUE(StartUp(t.c, t.screens, dir_).ok);
  const Tables& tb = t.screens.keystrokes.tables;
  const struct {
    // 0x36, 0x37 and 0x41 are the console's own rows, which FillTranslationTables lays over the
    // general table. The codes expected to give 0 are in neither.
    int code, row;
  } set1[] = {{0x01, 0x76}, {0x1E, 0x1C}, {0x2A, 0x12}, {0x36, 0x12}, {0x37, 0x37},
              {0x41, 0x02}, {0x58, 0x07}, {0x00, 0},    {0x54, 0},    {0x55, 0},
              {0x56, 0},    {0x59, 0},    {0x7F, 0}};
  for (const auto& k : set1) EXPECT_EQ(tb.set1[k.code], k.row) << std::hex << k.code;
  const int modifier[21] = {0x13, 0x12, 0,    0,    0,    0, 0, 0, 0x14, 0x11, 0x17,
                            0x10, 0x7E, 0x77, 0x58, 0x70, 0, 0, 0, 0,    0};
  for (int bit = 0; bit <= 20; ++bit) EXPECT_EQ(tb.modifier[bit], modifier[bit]) << bit;
  // Slot 0 is left out because SetUpKeyMap starts at slot 1.
  for (int k = 1; k <= 128; ++k) {
    EXPECT_EQ(t.screens.editor.keyMap[k].count(), 0) << k;
    EXPECT_EQ(t.screens.editor.keyMap[k].codes[1], 0xF7) << k;
    EXPECT_EQ(t.screens.editor.keyMap[k].strokeCount(), 0) << k;
  }
  EXPECT_EQ(t.screens.editor.keyMap[7].names[1], "");
}

TEST_F(StartUpTest, ShortFilesStopWithTheirFailureText) {
  const struct {
    // One item less than 508 or 762 is already a short file, and a count of 0 gives an empty one.
    int makeItems, breakItems;
    const char* text;
  } cases[] = {{507, 762, "LOAD MAKE.DAT FILE FAILURE."},
               {0, 762, "LOAD MAKE.DAT FILE FAILURE."},
               {508, 761, "LOAD BREAK.DAT FILE FAILURE."}};
  for (const auto& k : cases) {
    TestConsole fresh;
    WriteItems("MAKE.DAT", k.makeItems, 10);
    WriteItems("BREAK.DAT", k.breakItems, 10);
    // Must be gone afterwards, which shows that the screen is cleared before the failure text is
    // written.
    fresh.c.screen.WriteAt(10, 10, "old text");
    const StartupResult r = StartUp(fresh.c, fresh.screens, dir_);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");  // the text is on the screen
    EXPECT_EQ(fresh.c.screen.Row(1),
              std::string(k.text) + std::string(80 - std::strlen(k.text), ' '));
    EXPECT_EQ(fresh.c.screen.Row(10), std::string(80, ' '));
    // The failure text is written with a line end, which takes the cursor from row 1 to row 2.
    EXPECT_EQ(fresh.c.screen.cursorRow(), 2);
    EXPECT_EQ(fresh.c.screen.beeps(), 1);
  }
}

TEST_F(StartUpTest, MakeFailureStopsBeforeBreakIsRead) {
  // Looking for the absent BREAK.DAT would give a "cannot open" message, so the empty message
  // below shows that loading stopped at MAKE.DAT.
  WriteItems("MAKE.DAT", 507, 10);  // no BREAK.DAT at all
  const StartupResult r = StartUp(t.c, t.screens, dir_);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(t.c.screen.Text(1, 1, 27), "LOAD MAKE.DAT FILE FAILURE.");
}

TEST_F(StartUpTest, UnusableFilesAreNamedInTheMessage) {
  // Items are counted across lines: in the second case 70000 is the eighth item of the file and
  // stands on its third line.
  const struct {
    const char* make;  // nullptr: no file
    const char* brk;
    std::vector<std::string> words;
  } cases[] = {
      {nullptr, "", {"MAKE.DAT", "cannot open", "No such file"}},
      {"1,2\n3,4\n5,6,7,70000,8\n", "", {"MAKE.DAT", "item 8", "line 3", "\"70000\"", "16-bit"}},
      {"&H8000", "", {"MAKE.DAT", "item 1", "\"&H8000\""}},
      {"", nullptr, {"BREAK.DAT", "cannot open"}},
      {"", "1,2,3,32767.5", {"BREAK.DAT", "item 4", "line 1"}},
  };
  for (const auto& k : cases) {
    // Both files go first, so that a nullptr case does not find the file of the round before.
    fs::remove(dir_ + "/MAKE.DAT");
    fs::remove(dir_ + "/BREAK.DAT");
    if (k.make) {
      // A text that is not empty follows zero items and so is the whole file; an empty one asks
      // for a full file of 508 items.
      WriteItems("MAKE.DAT", *k.make ? 0 : 508, 10, k.make);
    }
    if (k.brk) WriteItems("BREAK.DAT", *k.brk ? 0 : 762, 10, k.brk);
    TestConsole fresh;
    const StartupResult r = StartUp(fresh.c, fresh.screens, dir_);
    EXPECT_FALSE(r.ok);
    for (const std::string& w : k.words)
      EXPECT_NE(r.message.find(w), std::string::npos) << w << " in " << r.message;
    EXPECT_EQ(r.message.find('\n'), std::string::npos);
    // The files with an overflow are short as well, but loading stops at the bad item before it
    // reaches their end, so the beep of a short file does not come.
    EXPECT_EQ(fresh.c.screen.beeps(), 0);
  }
}

TEST_F(StartUpTest, AFolderInPlaceOfAFileIsRefused) {
  fs::create_directory(dir_ + "/MAKE.DAT");
  const StartupResult r = StartUp(t.c, t.screens, dir_);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("MAKE.DAT"), std::string::npos);
}

TEST_F(StartUpTest, WhatIsNoFileIsRefusedWithoutWaitingOnIt) {
  // A FIFO nobody writes would hold the start for ever, /dev/zero would never end.
  const struct {
    const char* kind;
    const char* reason;
  } cases[] = {
      {"fifo", "not a regular file (a FIFO)"},
      {"zero", "not a regular file (a character device)"},
      {"oversize", "larger than 1 MiB"},
  };
  for (const auto& k : cases) {
    const std::string make = dir_ + "/MAKE.DAT";
    // Clears what the last round made under this name. For the symlink it removes the link itself,
    // not /dev/zero behind it.
    fs::remove_all(make);
    if (std::string(k.kind) == "fifo") {
      ASSERT_EQ(::mkfifo(make.c_str(), 0644), 0);
    } else if (std::string(k.kind) == "zero") {
      fs::create_symlink("/dev/zero", make);
    } else {
      WriteItems("MAKE.DAT", 508, 10);
      // One byte over 1 MiB. The file still begins with 508 good items, so its size alone is the
      // reason for the refusal.
      fs::resize_file(make, (1u << 20) + 1);
    }
    TestConsole fresh;
    const StartupResult r = StartUp(fresh.c, fresh.screens, dir_);
    EXPECT_FALSE(r.ok) << k.kind;
    EXPECT_NE(r.message.find("cannot open MAKE.DAT"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(k.reason), std::string::npos) << r.message;
  }
}

// The files shipped in data/ against scan code set 2.
TEST(ShippedDataFiles, RowsHoldSet2Codes) {
  TestConsole t;
  const StartupResult r = StartUp(t.c, t.screens, TQ780_DATA_DIR);
  ASSERT_TRUE(r.ok) << r.message;
  const Tables& tb = t.screens.keystrokes.tables;
  // Entries of 255 are left out here and in brk, so a row that holds nothing else, such as row 0,
  // gives an empty list.
  auto make = [&](int row) {
    std::vector<int> v;
    for (int e = 1; e <= 4; ++e)
      if (tb.make[row][e] != 255) v.push_back(tb.make[row][e]);
    return v;
  };
  auto brk = [&](int row) {
    std::vector<int> v;
    for (int e = 1; e <= 6; ++e)
      if (tb.brk[row][e] != 255) v.push_back(tb.brk[row][e]);
    return v;
  };
  using V = std::vector<int>;
  EXPECT_EQ(make(0x1C), (V{0x1C}));
  EXPECT_EQ(brk(0x1C), (V{0xF0, 0x1C}));
  EXPECT_EQ(make(0x10), (V{0xE0, 0x11}));  // right Alt
  EXPECT_EQ(brk(0x10), (V{0xE0, 0xF0, 0x11}));
  EXPECT_EQ(make(0x13), (V{0x59}));        // right Shift
  EXPECT_EQ(make(0x17), (V{0xE0, 0x14}));  // right Ctrl
  EXPECT_EQ(make(0x02), (V{0x83}));        // F7
  EXPECT_EQ(make(0x37), (V{0x7C}));        // keypad *
  EXPECT_EQ(make(0x75), (V{0xE0, 0x75}));  // Up
  EXPECT_EQ(make(0x12), (V{0x12}));
  EXPECT_EQ(make(0), V{});
  EXPECT_EQ(brk(0), V{});
  // Every row a key reaches sends something, and its break is its make with F0 before the
  // last byte.
  std::vector<int> rows;
  // Collects the rows that set-1 codes and shift-status bits lead to. A row may come up more than
  // once, as 0x12 does for both shifts, and is then just checked again.
  for (int code = 0; code < 128; ++code) rows.push_back(tb.set1[code]);
  for (int bit = 0; bit < 16; ++bit) rows.push_back(tb.modifier[bit]);
  for (int row : rows) {
    // Row 0 is what the tables give for a code or bit without a key.
    if (row == 0) continue;
    V m = make(row);
    ASSERT_FALSE(m.empty()) << std::hex << row;
    // E0 11 becomes E0 F0 11, and a single 1C becomes F0 1C. The position end() - 1 exists only in
    // a list that is not empty, so the ASSERT has to come first.
    m.insert(m.end() - 1, 0xF0);
    EXPECT_EQ(brk(row), m) << std::hex << row;
  }
}

}  // namespace
}  // namespace tq780::console
