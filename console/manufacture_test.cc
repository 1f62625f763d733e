/*
 * Runs RunManufacture against a simulated controller and compares the bytes sent, the controller's
 * memory afterwards and the screen as it stood while the run waited for its last key. Step1, Step2
 * and Step3 build the expected bytes independently of the code under test, so a change in order or
 * framing shows as a mismatch. A case opens the port first, then arranges the files in the working
 * folder, then calls Run. The last case brings its own port and console, because there the port
 * itself must refuse.
 */
#include "console/manufacture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/screen_test_fixture.h"
#include "device/sim_controller.h"
#include "device/test_support/unlent_port.h"
#include "keyboard/cod_file.h"
#include "keyboard/position_code_file.h"

namespace tq780::console {
namespace {

using Packet = std::vector<std::uint8_t>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ManufactureTest : public ScreenTest {
 protected:
  // The run looks for the table in the working folder, so each test starts with a copy there that
  // it may delete.
  void SetUp() override {
    ScreenTest::SetUp();
    CopyDataFile("TQ780-US.COD");
  }

  static keyboard::CodTable UsTable() {
    keyboard::CodTable table{};
    std::string status;
    // Read from the data folder and not from the working copy. EXPECT is used because ASSERT needs
    // a function that returns void.
    EXPECT_TRUE(
        keyboard::ReadCodFile(std::string(TQ780_DATA_DIR) + "/TQ780-US.COD", &table, &status));
    return table;
  }

  // The bytes of the three steps in the order they must go out.
  static Packet Step1(const std::vector<int>& codes) {
    Packet out;
    for (int p = 0; p < 84; ++p) {
      const auto code = static_cast<std::uint8_t>(codes[static_cast<std::size_t>(p)]);
      out.insert(out.end(), {0xF1, static_cast<std::uint8_t>(p), 0x80, code, 0xF4});
    }
    return out;
  }
  // Settings 0 to 5 go out as 80 to 85, each with the value 0: six frames, 30 bytes.
  static Packet Step2() {
    Packet out;
    for (int v = 0x80; v <= 0x85; ++v) {
      out.insert(out.end(), {0xF1, static_cast<std::uint8_t>(v), 0x80, 0x00, 0xF4});
    }
    return out;
  }
  // A leading frame for the keyboard type, then one per character with its two table entries on
  // either side of it: character 65 takes entries 130 and 131. That makes 5 + 128 * 5 = 645 bytes.
  static Packet Step3() {
    const keyboard::CodTable t = UsTable();
    Packet out{0xF1, 0x81, 0x80, 0x00, 0xF4};
    for (int ch = 0; ch < 128; ++ch) {
      out.insert(out.end(),
                 {0xF1, static_cast<std::uint8_t>(t[2 * ch]), static_cast<std::uint8_t>(ch),
                  static_cast<std::uint8_t>(t[2 * ch + 1]), 0xF4});
    }
    return out;
  }

  // The run, and the screen while it waited for its last key.
  const Screen& Run() {
    keys_.shots.clear();
    keys_.Type(" ");
    RunManufacture(c(), screens().positionCodes);
    EXPECT_EQ(keys_.left(), 0u);
    return keys_.shots.back();
  }

  static std::vector<std::string> Results(const Screen& s) {
    return {s.Text(10, 60, 12), s.Text(11, 60, 12), s.Text(12, 60, 12)};
  }
};

const std::vector<std::string> kAllOk{"PROGRAM OK  ", "PROGRAM OK  ", "PROGRAM OK  "};

TEST_F(ManufactureTest, WithoutPositionFileCreatesItAndProgramsTheKeyboard) {
  Open();
  const Screen& s = Run();

  // The new file gets 128 entries although step 1 sends only 84. Its decimal 96 is the 60 hex in
  // the packets.
  std::string all96;
  for (int i = 0; i < 128; ++i) all96 += " 96 \r\n";
  EXPECT_EQ(ReadFile("TQ780.KEY"), all96);
  for (int code : screens().positionCodes) ASSERT_EQ(code, 96);

  const Packet s1 = Step1(std::vector<int>(84, 0x60)), s2 = Step2(), s3 = Step3();
  EXPECT_EQ(s1.size(), 420u);
  EXPECT_EQ(s2.size(), 30u);
  EXPECT_EQ(s3.size(), 645u);
  Packet all = s1;
  all.insert(all.end(), s2.begin(), s2.end());
  all.insert(all.end(), s3.begin(), s3.end());
  EXPECT_EQ(Sent(), all);

  EXPECT_EQ(s.Text(10, 20, 33), "1. NOW PROGRAMMING KEY-CODE TABLE");
  EXPECT_EQ(s.Text(11, 20, 29), "2. NOW PROGRAMMING KEY CONFIG");
  EXPECT_EQ(s.Text(12, 20, 32), "3. NOW PROGRAMMING KEYBOARD TYPE");
  EXPECT_EQ(Results(s), kAllOk);
  EXPECT_EQ(s.Text(20, 22, 43), "*** MANUFACTURE PROGRAMMING IS FINISHED ***");
  EXPECT_EQ(s.Text(21, 22, 35), "     < Press Any Key to Back Main >");
  EXPECT_EQ(s.Text(24, 50, 8), "OUT :F4 ");    // the last byte sent
  EXPECT_EQ(s.Row(25), std::string(80, ' '));  // the trace writes no status texts
  EXPECT_EQ(c().screen.beeps(), 1);

  for (int code : memory().positionCodes) ASSERT_EQ(code, 0x60);
  for (int id = 0; id <= 5; ++id) {
    ASSERT_TRUE(memory().settings.count(id)) << id;
    EXPECT_EQ(memory().settings.at(id), 0) << id;
  }
  const keyboard::CodTable us = UsTable();
  for (int i = 0; i < 256; ++i) {
    // Table entries are 16 bits wide but travel as single bytes, hence the mask.
    ASSERT_EQ(memory().charTable[static_cast<std::size_t>(i)],
              us[static_cast<std::size_t>(i)] & 0xFF)
        << i;
  }
}

// An empty file is taken like a missing one: filled with 128 numbers 96 and programmed so.
TEST_F(ManufactureTest, EmptyPositionFileIsFilledWithNoKeyCodes) {
  Open();
  { std::ofstream(keyboard::kPositionCodeFile, std::ios::binary); }
  EXPECT_EQ(Results(Run()), kAllOk);
  std::string all96;
  for (int i = 0; i < 128; ++i) all96 += " 96 \r\n";
  EXPECT_EQ(ReadFile(keyboard::kPositionCodeFile), all96);
  const Packet sent = Sent();
  ASSERT_GE(sent.size(), 420u);
  EXPECT_EQ(Packet(sent.begin(), sent.begin() + 420), Step1(std::vector<int>(84, 0x60)));
}

TEST_F(ManufactureTest, PositionCodesOfTheTextFileReachTheKeyboard) {
  Open();
  keyboard::PositionCodes codes;
  codes.fill(keyboard::kNoKeyCode);
  std::vector<int> first;
  // The codes rise with the position, from 10 hex at position 0 to 63 hex at position 83, so a
  // shifted table would show. Position 5 breaks the row with 60.
  for (int p = 0; p < 84; ++p) first.push_back(p == 5 ? 0x60 : 0x10 + p);
  std::copy(first.begin(), first.end(), codes.begin());
  ASSERT_TRUE(keyboard::WritePositionCodeFile(keyboard::kPositionCodeFile, codes, 84));
  const std::string before = ReadFile(keyboard::kPositionCodeFile);

  EXPECT_EQ(Results(Run()), kAllOk);
  const Packet sent = Sent();
  ASSERT_GE(sent.size(), 420u);
  EXPECT_EQ(Packet(sent.begin(), sent.begin() + 420), Step1(first));
  EXPECT_EQ(std::vector<int>(memory().positionCodes.begin(), memory().positionCodes.end()), first);
  // A file that could be read is not written back.
  EXPECT_EQ(ReadFile(keyboard::kPositionCodeFile), before);
}

// A packet of step 1 that is never acknowledged fails step 1 alone; every byte still goes.
TEST_F(ManufactureTest, RefusedPacketFailsOnlyItsOwnStep) {
  Open("mute@3-9");  // the third byte (80 of position 0), all seven attempts
  const Screen& s = Run();
  EXPECT_EQ(Results(s), (std::vector<std::string>{"PROGRAM FAIL", "PROGRAM OK  ", "PROGRAM OK  "}));
  // The unanswered byte goes out seven times, which adds six to the 1095 bytes of a run without
  // failures.
  EXPECT_EQ(Sent().size(), 420u + 6u + 30u + 645u);
}

TEST_F(ManufactureTest, MissingCharacterTableFailsStepThreeAndSendsNothingForIt) {
  Open();
  std::filesystem::remove("TQ780-US.COD");
  const Screen& s = Run();
  EXPECT_EQ(Results(s), (std::vector<std::string>{"PROGRAM OK  ", "PROGRAM OK  ", "PROGRAM FAIL"}));
  EXPECT_EQ(s.Text(16, 20, 20), "MISSING TQ780-US.COD");
  // Steps 1 and 2 make 420 + 30; not even the keyboard type frame of step 3 goes out.
  EXPECT_EQ(Sent().size(), 450u);
  EXPECT_EQ(s.Text(20, 22, 43), "*** MANUFACTURE PROGRAMMING IS FINISHED ***");
}

// The editor's binary key map under the same name is no position-code file: the run sends
// nothing and leaves the file as it is.
TEST_F(ManufactureTest, BinaryKeyMapIsRefusedAndNothingIsProgrammed) {
  Open();
  CopyDataFile(keyboard::kPositionCodeFile);
  const std::string before = ReadFile(keyboard::kPositionCodeFile);
  // A value the file would not give, to show below that a refused file leaves the codes in memory
  // alone.
  screens().positionCodes.fill(5);
  const Screen& s = Run();
  EXPECT_EQ(s.Text(10, 10, 57), "TQ780.KEY: ITEM 1 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)");
  EXPECT_EQ(s.Text(12, 10, 22), "NOTHING IS PROGRAMMED.");
  EXPECT_EQ(s.Text(25, 30, 27), "<Press any key to continue>");
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ReadFile(keyboard::kPositionCodeFile), before);
  EXPECT_EQ(screens().positionCodes[0], 5);
  EXPECT_EQ(c().screen.beeps(), 1);
}

// A keyboard port that cannot be borrowed fails every step without sending.
TEST_F(ManufactureTest, PortThatCannotBeBorrowedFailsEachStep) {
  // This console has its own keys and screen, so Watch must be called for shots to be taken of it.
  // TQ780-US.COD is in place from SetUp, so step 3 also fails because of the port and not for want
  // of its table.
  test::UnlentPort port;
  RecordingKeys keys;
  Console con(port, keys);
  keys.Watch(&con.screen);
  keys.Type(" ");
  keyboard::PositionCodes codes{};
  RunManufacture(con, codes);
  const Screen& s = keys.shots.back();
  EXPECT_EQ(Results(s), (std::vector<std::string>{"PROGRAM FAIL", "PROGRAM FAIL", "PROGRAM FAIL"}));
  for (int row = 14; row <= 16; ++row) {
    EXPECT_EQ(s.Text(row, 20, 35), "serio0: the keyboard port is in use") << row;
  }
  EXPECT_EQ(port.keyboard().attempts(), 0);
}

}  // namespace
}  // namespace tq780::console
