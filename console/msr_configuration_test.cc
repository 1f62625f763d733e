/*
 * Runs the card reader menu from typed keys against a simulated keyboard, and checks three
 * results: the bytes sent, what the keyboard's memory then holds, and what the screen showed while
 * it waited for a key. Each test opens the console first, queues a script that has to end by
 * leaving the menu, and only then calls RunMsrConfiguration, which returns when the script is used
 * up. Tests that loop over cases clear the screen shots and the trace file, so that one case's
 * counts do not run into the next. The last test calls the U.S. table loader directly, without the
 * menu.
 */
#include "console/msr_configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/screen_test_fixture.h"
#include "console/screens.h"
#include "keyboard/cod_file.h"

namespace tq780::console {
namespace {

using Packet = std::vector<std::uint8_t>;

class MsrConfigurationTest : public ScreenTest {
 protected:
  // The expected numbers come from the data folder itself, not from the copy a test puts in its
  // working folder. EXPECT is used because the fatal ASSERT macros need a function that returns
  // void; after a failed read the caller still gets a table and the test goes on.
  static keyboard::CodTable DataTable(const std::string& name) {
    keyboard::CodTable table{};
    std::string status;
    EXPECT_TRUE(keyboard::ReadCodFile(std::string(TQ780_DATA_DIR) + "/" + name, &table, &status))
        << status;
    return table;
  }

  // Removing a file that does not exist is no error here, so a case that left no trace can call
  // this too.
  void ResetTrace() { std::filesystem::remove(dir_ / "trace.txt"); }
};

TEST_F(MsrConfigurationTest, MenuShowsItsChoicesWithTheCursorHidden) {
  Open();
  keys_.Type("4");
  RunMsrConfiguration(c());
  ASSERT_EQ(keys_.shots.size(), 1u);
  const Screen& s = keys_.shots[0];
  EXPECT_EQ(s.Text(7, 20, 48), "***** MAGNETIC STRIPE READER CONFIGURATION *****");
  EXPECT_EQ(s.Text(10, 25, 18), "[1]  MSR ADD SS/ES");
  EXPECT_EQ(s.Text(12, 25, 33), "[2]  MSR ADD CARRIAGE RETURN (CR)");
  EXPECT_EQ(s.Text(14, 25, 22), "[3]  SET KEYBOARD TYPE");
  EXPECT_EQ(s.Text(16, 25, 22), "[4]  BACK TO MAIN MENU");
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_FALSE(s.cursorVisible());
  EXPECT_EQ(c().screen.beeps(), 0);

  // No "4" follows: a key outside the menu beeps and returns by itself. The count of 1 is for both
  // runs together, as the first one left it at 0.
  keys_.Type("9");
  RunMsrConfiguration(c());
  EXPECT_EQ(c().screen.beeps(), 1);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(MsrConfigurationTest, OptionStepsSendOnAsZeroAndOffAsOne) {
  struct Case {
    const char* script;
    const char* prompt;
    Packet packet;
  };
  // The first literal is the menu key, the second the answer with its Enter. In the "3" then "2"
  // script the 3 is refused and asked again, so just one packet goes out, with 01 for off.
  const Case cases[] = {
      {"1"
       "1\r",
       "MSR ADD SS/ES (1)ON or (2)OFF : ",
       {0xF1, 0x00, 0x04, 0x00, 0xF4}},
      {"1"
       "3\r2\r",
       "MSR ADD SS/ES (1)ON or (2)OFF : ",
       {0xF1, 0x01, 0x04, 0x00, 0xF4}},
      {"2"
       "1\r",
       "MSR ADD CR (1)ON or (2)OFF : ",
       {0xF1, 0x00, 0x05, 0x00, 0xF4}},
      {"2"
       "2\r",
       "MSR ADD CR (1)ON or (2)OFF : ",
       {0xF1, 0x01, 0x05, 0x00, 0xF4}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.script);
    Open();
    keys_.shots.clear();
    // The blank answers the "press any key" wait after the step, and the "4" leaves the menu,
    // which is drawn again after the step.
    keys_.Type(std::string(k.script) + " 4");
    RunMsrConfiguration(c());
    EXPECT_EQ(keys_.left(), 0u);
    EXPECT_EQ(Sent(), k.packet);
    // Byte 2 of the packet is the setting's number and byte 1 its value: F1 01 04 00 F4 must leave
    // setting 4 at 1.
    EXPECT_EQ(memory().settings.at(k.packet[2]), k.packet[1]);
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    const std::string prompt = k.prompt;
    // The character before the last Enter is the accepted answer. For "1", "3", Enter, "2", Enter
    // that is index 3, the "2", which must stand right after the prompt where the refused 3 was.
    EXPECT_EQ(waits[0]->Text(18, 40, static_cast<int>(prompt.size()) + 1),
              prompt + k.script[std::string(k.script).size() - 2]);
    EXPECT_EQ(waits[0]->Text(25, 60, 20), "STATUS: SET OK      ");
    ResetTrace();
  }
}

TEST_F(MsrConfigurationTest, OptionStepsWithoutKeyboardEndWithSetFail) {
  for (const char* script : {"11\r", "22\r"}) {
    SCOPED_TRACE(script);
    Open("absent");
    keys_.shots.clear();
    keys_.Type(std::string(script) + " 4");
    RunMsrConfiguration(c());
    // 5 bytes with 7 attempts each: the whole packet is tried even though its first byte was never
    // acknowledged.
    EXPECT_EQ(Sent().size(), 35u);
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0]->Text(25, 60, 20), "STATUS: SET FAIL    ");
    ResetTrace();
  }
}

TEST_F(MsrConfigurationTest, KeyboardTypeDownloadsTheWholeTable) {
  struct Case {
    const char* answers;  // out-of-range answers are asked again
    int type;
    const char* file;
  };
  const Case cases[] = {{"1\r", 0x00, "TQ780-US.COD"},
                        {"0\r5\r2\r", 0x10, "TQ780-GR.COD"},
                        {"3\r", 0x11, "TQ780-FR.COD"},
                        {"4\r", 0x03, "TQ780-SP.COD"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    Open();
    keys_.shots.clear();
    CopyDataFile(k.file);
    const keyboard::CodTable table = DataTable(k.file);
    keys_.Type(std::string("3") + k.answers + " 4");
    RunMsrConfiguration(c());
    EXPECT_EQ(keys_.left(), 0u);

    const auto sent = Sent();
    // The type packet has 5 bytes and each of the 128 characters a frame of 8, so 1029 bytes in
    // all; a single repeated byte would break the count.
    ASSERT_EQ(sent.size(), 5u + 128u * 8u);
    const auto t = static_cast<std::uint8_t>(k.type);
    EXPECT_EQ(Packet(sent.begin(), sent.begin() + 5), (Packet{0xF1, t, 0x01, 0x00, 0xF4}));
    // A frame carries one byte per number, so the table's 16-bit values are compared by their low
    // byte.
    const auto b = [](std::int16_t v) { return static_cast<std::uint8_t>(v); };
    EXPECT_EQ(Packet(sent.begin() + 5, sent.begin() + 13),
              (Packet{0xF1, b(table[0]), 0x00, 0x04, b(table[1]), 0x01, 0x04, 0xF4}));
    // The two bytes after each value give its place in the table: the low six bits of the index,
    // then 4 plus the bits above them. Index 254 is 3 * 64 + 62, hence 3E 07; index 0 in the first
    // frame gives 00 04.
    EXPECT_EQ(Packet(sent.end() - 8, sent.end()),
              (Packet{0xF1, b(table[254]), 0x3E, 0x07, b(table[255]), 0x3F, 0x07, 0xF4}));

    for (int i = 0; i < keyboard::kCodNumbers; ++i) ASSERT_EQ(memory().charTable[i], table[i]) << i;
    EXPECT_EQ(memory().settings.at(1), k.type);

    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    const Screen& s = *waits[0];
    EXPECT_EQ(s.Text(21, 20, 31), std::string("OPEN ") + k.file + " LOAD TO TQ780");
    // Each character is written over the one before, so the last one, 127, is left on the screen.
    EXPECT_EQ(s.Text(23, 10, 16), "LOCATE CODE : 7F");
    const std::string attr = "ATTR : " + Hex(b(table[254]));
    const std::string code = "CODE : " + Hex(b(table[255]));
    EXPECT_EQ(s.Text(23, 29, static_cast<int>(attr.size())), attr);
    EXPECT_EQ(s.Text(23, 43, static_cast<int>(code.size())), code);
    EXPECT_EQ(s.Text(25, 60, 19), "STATUS:PROGRAM OK  ");
    EXPECT_EQ(c().screen.beeps(), 1);
    ResetTrace();
  }
}

TEST_F(MsrConfigurationTest, DownloadStopsAtTheFirstFailedFrame) {
  struct Case {
    const char* faults;
    std::size_t attempts;  // bytes written for the keyboard, every attempt counted
    int charactersStored;
    const char* lastShown;  // the character of the frame that failed
  };
  const Case cases[] = {
      // Type packet (attempts 1..5), frames 1..9 (6..77), frame 10's first seven bytes
      // (78..84): its end byte is never answered in all seven tries.
      {"mute@85-91", 77 + 7 + 7, 9, "LOCATE CODE : 9"},
      // Nothing answers: the type packet and frame 1 go out, then the download stops.
      {"absent", 5 * 7 + 8 * 7, 0, "LOCATE CODE : 0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.faults);
    Open(k.faults);
    keys_.shots.clear();
    CopyDataFile("TQ780-GR.COD");
    const keyboard::CodTable table = DataTable("TQ780-GR.COD");
    keys_.Type("32\r 4");
    RunMsrConfiguration(c());
    EXPECT_EQ(Sent().size(), k.attempts);
    // A frame counts as a whole: the character whose end byte failed must not be stored, though
    // its first seven bytes were acknowledged. The table beyond it stays zero.
    for (int ch = 0; ch < 128; ++ch) {
      const bool stored = ch < k.charactersStored;
      ASSERT_EQ(memory().charTable[2 * ch], stored ? table[2 * ch] : 0) << ch;
      ASSERT_EQ(memory().charTable[2 * ch + 1], stored ? table[2 * ch + 1] : 0) << ch;
    }
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0]->Text(25, 60, 19), "STATUS:PROGRAM FAIL");
    // The character is shown before its frame goes out, so the failed one is still on the screen.
    // Its code has no leading zero here, unlike the 09 in the failure line of row 24.
    EXPECT_EQ(waits[0]->Text(23, 10, 15), k.lastShown);
    EXPECT_EQ(c().screen.beeps(), 3);
    ResetTrace();
  }
}

// The screen tells a refused type packet (the type is unchanged) from a refused character
// (the type changed, the characters before it are stored), which "PROGRAM FAIL" does not.
TEST_F(MsrConfigurationTest, AFailedTypeDownloadSaysWhetherTheTypeChanged) {
  struct Case {
    const char* faults;
    int type;  // in the keyboard afterwards, -1 for none
    const char* line;
  };
  // Each range covers seven attempts, all the tries one byte gets, so the byte at its start is
  // given up. Attempt 78 is the first byte of character 09's frame: 5 + 9 * 8 = 77 attempts go
  // before it.
  const Case cases[] = {
      {"fe@1-7", -1, "TYPE NOT ACCEPTED: KEYBOARD TYPE UNCHANGED"},
      // The type packet is bytes 1..5, character 00's frame starts at byte 6.
      {"fe@6-12", 0x10, "TYPE SET; CHAR 00 NOT ACCEPTED, 0/128 STORED"},
      {"fe@78-84", 0x10, "TYPE SET; CHAR 09 NOT ACCEPTED, 9/128 STORED"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.faults);
    Open(k.faults);
    keys_.shots.clear();
    CopyDataFile("TQ780-GR.COD");
    keys_.Type("32\r 4");
    RunMsrConfiguration(c());
    const auto type = memory().settings.find(1);
    // A refused type packet leaves no entry for setting 1 at all, which at() would answer with an
    // exception; -1 stands for that.
    EXPECT_EQ(type == memory().settings.end() ? -1 : type->second, k.type);
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0]->Text(24, 1, 49).substr(0, std::string(k.line).size()), k.line);
    EXPECT_EQ(waits[0]->Text(25, 60, 19), "STATUS:PROGRAM FAIL");
    ResetTrace();
  }
}

TEST_F(MsrConfigurationTest, BadCodFileSendsNothingAndReturnsToTheMenu) {
  struct Case {
    const char* name;
    const char* status;
    std::string problem;  // at row 22, column 20
  };
  const Case cases[] = {
      {"missing", "MISSING TQ780-GR.COD ", "TQ780-GR.COD IS NOT IN THE WORKING FOLDER"},
      {"short", "SHORT TQ780-GR.COD   ", "TQ780-GR.COD: HOLDS 255 NUMBERS, 256 NEEDED"},
      {"not a number", "BAD FILE TQ780-GR.COD", "TQ780-GR.COD: ITEM 256 IS NOT A NUMBER: X\\x1B1"},
      {"a folder", "BAD FILE TQ780-GR.COD", "TQ780-GR.COD IS NOT A REGULAR FILE"},
      // Neither may hold the screen: a FIFO without a writer, a file that never ends.
      {"a FIFO", "BAD FILE TQ780-GR.COD", "TQ780-GR.COD IS NOT A REGULAR FILE"},
      {"/dev/zero", "BAD FILE TQ780-GR.COD", "TQ780-GR.COD IS NOT A REGULAR FILE"},
      {"oversize", "BAD FILE TQ780-GR.COD", "TQ780-GR.COD IS LARGER THAN 1 MIB"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Open();
    keys_.shots.clear();
    // The previous case may have left a file, a folder, a FIFO or a link under this name. For the
    // link, remove_all takes away the link and not the device it points to.
    std::filesystem::remove_all("TQ780-GR.COD");
    const std::string name = k.name;
    if (name == "a folder") {
      std::filesystem::create_directory("TQ780-GR.COD");
    } else if (name == "a FIFO") {
      ASSERT_EQ(::mkfifo("TQ780-GR.COD", 0644), 0);
    } else if (name == "/dev/zero") {
      std::filesystem::create_symlink("/dev/zero", "TQ780-GR.COD");
    } else if (name == "oversize") {
      std::ofstream out("TQ780-GR.COD");
      // The 256 numbers needed are all there, so only the size, 512 bytes of numbers and 1 MiB of
      // blanks, can be the reason for the refusal.
      for (int i = 0; i < 256; ++i) out << "1,";
      out << std::string(1 << 20, ' ');
    } else if (name != "missing") {
      std::ofstream out("TQ780-GR.COD");
      // Both remaining cases start with 255 good numbers. The short file ends there; the other
      // gets a bad item 256.
      for (int i = 0; i < 255; ++i) out << "1,";
      // The literal is split because a hex escape takes every hex digit that follows, and the 1
      // would become part of it. The screen must show the escape character spelled out, as the
      // expected text has it.
      if (name == "not a number")
        out << "X\x1B"
            << "1";
    }
    // The message stays until a key is pressed; then the menu comes back.
    keys_.Type("32\r 4");
    const int beeps = c().screen.beeps();
    RunMsrConfiguration(c());
    EXPECT_EQ(c().screen.beeps() - beeps, 3);
    EXPECT_EQ(keys_.left(), 0u);
    EXPECT_TRUE(Sent().empty());
    auto waits = PressAnyKeyShots();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0]->Text(25, 60, 21), k.status);
    // One column more than the message is read, to see that nothing follows it.
    EXPECT_EQ(waits[0]->Text(22, 20, static_cast<int>(k.problem.size()) + 1), k.problem + " ");
    EXPECT_EQ(waits[0]->Text(21, 20, 4), "    ");  // no OPEN .. LOAD line
    EXPECT_EQ(waits[0]->Text(7, 20, 5), "*****");  // the message did not scroll the screen
    // The last shot is the menu waiting for the "4", drawn again after the message.
    EXPECT_EQ(keys_.shots.back().Text(7, 20, 5), "*****");
    ResetTrace();
  }
}

TEST_F(MsrConfigurationTest, UsTableLoadsWithoutScreenOrKeyboard) {
  Open();
  std::string status;
  KeyboardType type;
  // Starts from a number other than the U.S. type's 0, so that both a wrong change on refusal and
  // a missing change on success would show.
  type.number = 0x10;
  EXPECT_FALSE(LoadUsCharacterTable(c(), &type, &status));
  EXPECT_EQ(status, "MISSING TQ780-US.COD ");
  EXPECT_EQ(type.number, 0x10);  // a refused file leaves the type as it was

  CopyDataFile("TQ780-US.COD");
  const keyboard::CodTable table = DataTable("TQ780-US.COD");
  EXPECT_TRUE(LoadUsCharacterTable(c(), &type, &status));
  EXPECT_EQ(type.number, 0);
  EXPECT_EQ(type.characters, table);
  // The loader must leave even the OPEN line of SelectKeyboardType unwritten, so every row is
  // still blank.
  for (int row = 1; row <= Screen::kRows; ++row)
    EXPECT_EQ(c().screen.Row(row), std::string(80, ' '));
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(keys_.shots.empty());
}

}  // namespace
}  // namespace tq780::console
