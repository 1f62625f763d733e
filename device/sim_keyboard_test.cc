#include "device/sim_keyboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "protocol/frames.h"

namespace tq780::sim {
namespace {

// Removes a test's folder; what cannot be removed is left.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

using Replies = std::vector<std::uint8_t>;

Replies SendAll(SimKeyboard& kb, const Bytes& bytes) {
  Replies all;
  for (std::uint8_t b : bytes) {
    Replies r = kb.Receive(b);
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

SimKeyboard NewKeyboard(const std::string& faults = "", const std::string& path = "") {
  std::string error;
  auto f = ParseFaults(faults, &error);
  EXPECT_TRUE(f) << error;
  return SimKeyboard(NewKeyboardMemory(), path, f.value_or(Faults{}));
}

TEST(SimKeyboard, KeepsWhatTheFramesCarry) {
  SimKeyboard kb = NewKeyboard();
  const std::vector<std::int16_t> abc = {0x1C, 0xF0, 0x1C};
  std::vector<std::int16_t> full(64, 0x29);
  Bytes run;
  auto add = [&](const Bytes& b) { run.insert(run.end(), b.begin(), b.end()); };
  add(MakeSettingPacket(kSettingBuzzer, 1));
  add(MakeSettingPacket(kSettingKeyboardType, kTypeGr));
  add(MakeKeyCodePackets(1, abc, 3, EndRule::kConsole));
  add(MakeKeyCodePackets(84, full, 64, EndRule::kConsole));
  add(MakeKeyCodePackets(2, full, 64, EndRule::kControl));
  add(MakeCharacterPairFrame(0x41, 1, 0x1C));
  add(MakeCharacterPairFrame(0x42, 0xF4, 0xF4));  // its fifth byte F4 is a code, no end
  add(MakeChecksumCommandFrame(1, 7, 0));
  add(MakeTypematicCommand(1, 11));
  add(MakeDirectKeyPacket(5, 0x33));
  add(MakeDirectSettingPacket(0, 9));
  add(MakeDirectSettingPacket(1, 0));
  add(MakeDirectCharacterPacket(0, 0, 0x45));
  add(MakeDirectCharacterPacket(1, 1, 0x16));
  add(MakeDirectCharacterPacket(2, 3, 0x05));             // a code that looks like a table page
  add(MakeKeyCodePackets(3, abc, 3, EndRule::kConsole));  // ends the character run

  const Replies replies = SendAll(kb, run);
  EXPECT_EQ(replies, Replies(run.size(), kAck));

  const Memory& m = kb.memory();
  EXPECT_EQ(m.settings.at(2), 1);
  EXPECT_EQ(m.settings.at(1), 0);  // the direct type packet came last
  EXPECT_EQ(m.settings.at(0), 9);
  EXPECT_EQ(m.settings.at(7), 1);
  EXPECT_EQ(m.keys[1], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));
  EXPECT_EQ(m.keys[3], m.keys[1]);
  EXPECT_EQ(m.keys[84].size(), 64u);
  EXPECT_EQ(m.keys[2].size(), 64u);
  EXPECT_TRUE(m.keys[4].empty());
  EXPECT_EQ(m.charTable[0x82], 1);
  EXPECT_EQ(m.charTable[0x83], 0x1C);
  EXPECT_EQ(m.charTable[0], 0);
  EXPECT_EQ(m.charTable[1], 0x45);
  EXPECT_EQ(m.charTable[2], 1);
  EXPECT_EQ(m.charTable[3], 0x16);
  EXPECT_EQ(m.charTable[4], 3);
  EXPECT_EQ(m.charTable[5], 0x05);
  EXPECT_EQ(m.charTable[0x84], 0xF4);
  EXPECT_EQ(m.charTable[0x85], 0xF4);
  EXPECT_EQ(m.typematic, 0x2B);
  EXPECT_EQ(m.positionCodes[5], 0x33);
  EXPECT_EQ(m.positionCodes[6], 0x60);
}

TEST(SimKeyboard, ShorterStringEndsAtItsMarker) {
  SimKeyboard kb = NewKeyboard();
  const std::vector<std::int16_t> five = {1, 2, 3, 4, 5};
  SendAll(kb, MakeKeyCodePackets(7, five, 5, EndRule::kConsole));
  SendAll(kb, MakeKeyCodePackets(7, five, 2, EndRule::kConsole));
  EXPECT_EQ(kb.memory().keys[7], (std::vector<std::uint8_t>{1, 2}));
  SendAll(kb, MakeKeyCodePackets(7, {}, 0, EndRule::kControl));
  EXPECT_TRUE(kb.memory().keys[7].empty());
}

TEST(SimKeyboard, CommandsOutsideFrames) {
  SimKeyboard kb = NewKeyboard();
  EXPECT_EQ(kb.Receive(0xFF), (Replies{0xFA, 0xAA}));
  EXPECT_EQ(kb.memory().resets, 1);
  EXPECT_EQ(kb.Receive(0x12), (Replies{0xFE}));  // not a command
  EXPECT_EQ(kb.Receive(0xF4), (Replies{0xFA}));
  EXPECT_EQ(kb.Receive(0xEE), (Replies{0xEE}));
  // A command in place of a parameter drops the command that waited for it.
  EXPECT_EQ(SendAll(kb, {0xF3, 0xF4, 0x20}), (Replies{kAck, kAck, kResend}));
  EXPECT_EQ(kb.memory().typematic, 0x2B);
  SendAll(kb, {0xF3, 0x20});
  EXPECT_EQ(kb.memory().typematic, 0x20);
}

TEST(SimKeyboard, UnusableFieldsAreAcknowledgedAndChangeNothing) {
  SimKeyboard kb = NewKeyboard();
  const Bytes bad[] = {
      {0xF1, 0x1C, 0x41, 0x08, 0xF4},                    // index past the key page
      {0xF1, 0x1C, 0x00, 0x60, 0xF4},                    // page past key 84
      {0xF1, 0x1C, 0x00, 0x02, 0xF4},                    // page 2 is nothing
      {0xF1, 0x01, 0x02, 0x06, 0x1C, 0x03, 0x06, 0x00},  // pair frame without its end
  };
  for (const Bytes& f : bad) EXPECT_EQ(SendAll(kb, f), Replies(f.size(), kAck));
  EXPECT_EQ(kb.memory(), NewKeyboardMemory());
}

TEST(SimKeyboard, FaultsApplyToTheAttemptsTheyName) {
  SimKeyboard kb = NewKeyboard("fe@2,mute@4-5");
  const Bytes packet = MakeSettingPacket(kSettingDelay, 9);
  Replies r;
  for (int i = 1; i <= 6; ++i) r.push_back(kb.Receive(packet[0]).empty() ? 0 : 1);
  EXPECT_EQ(r, (Replies{1, 1, 1, 0, 0, 1}));

  SimKeyboard refusing = NewKeyboard("fe@3");
  Replies got;
  for (std::uint8_t b : packet) {
    for (;;) {  // the sender resends a refused byte
      Replies one = refusing.Receive(b);
      got.insert(got.end(), one.begin(), one.end());
      if (one == Replies{kAck}) break;
    }
  }
  EXPECT_EQ(got, (Replies{0xFA, 0xFA, 0xFE, 0xFA, 0xFA, 0xFA}));
  EXPECT_EQ(refusing.memory().settings.at(3), 9);  // the refused byte did not count

  // A refusal leaves the frame open: a sender that starts over with F1 is read as data,
  // and the packet is lost although every byte of it was acknowledged. Frame ends close
  // the open frame first, storing nothing, so the packet sent again is kept.
  const Bytes buzzer = MakeSettingPacket(kSettingBuzzer, 1);
  const Bytes begun{0xF1, 0x01, 0x02};
  SimKeyboard restarting = NewKeyboard("fe@3");
  EXPECT_EQ(SendAll(restarting, begun), (Replies{0xFA, 0xFA, 0xFE}));
  EXPECT_EQ(SendAll(restarting, buzzer), Replies(5, kAck));
  EXPECT_EQ(restarting.memory().settings.count(kSettingBuzzer), 0u);

  SimKeyboard resynced = NewKeyboard("fe@3");
  SendAll(resynced, begun);
  EXPECT_EQ(SendAll(resynced, Bytes(7, kFrameEnd)), Replies(7, kAck));
  EXPECT_EQ(resynced.memory(), NewKeyboardMemory());
  SendAll(resynced, buzzer);
  EXPECT_EQ(resynced.memory().settings.at(kSettingBuzzer), 1);

  SimKeyboard absent = NewKeyboard("absent");
  EXPECT_TRUE(absent.Receive(0xFF).empty());
  EXPECT_EQ(absent.memory().resets, 0);
}

// A keyboard that restarts at byte 3 answers AA and drops the two bytes it had of the frame:
// the rest of the packet alone stores nothing, and the packet sent again whole is kept.
TEST(SimKeyboard, ResetFaultAnswersAaAndForgetsTheFrameInProgress) {
  const Bytes buzzer = MakeSettingPacket(kSettingBuzzer, 1);
  SimKeyboard kb = NewKeyboard("reset@3");
  EXPECT_EQ(SendAll(kb, Bytes(buzzer.begin(), buzzer.begin() + 3)), (Replies{0xFA, 0xFA, 0xAA}));
  // The frame's tail outside a frame: 00 is no command (FE), F4 is enable.
  EXPECT_EQ(SendAll(kb, Bytes(buzzer.begin() + 3, buzzer.end())), (Replies{0xFE, 0xFA}));
  EXPECT_EQ(kb.memory(), NewKeyboardMemory());
  EXPECT_EQ(SendAll(kb, buzzer), Replies(5, kAck));
  EXPECT_EQ(kb.memory().settings.at(kSettingBuzzer), 1);
  EXPECT_EQ(kb.memory().resets, 0);  // a restart is no reset command
}

TEST(SimKeyboard, MalformedFaultRulesAreRefused) {
  for (const char* bad : {"fe", "fe@", "fe@0", "fe@3-2", "mute@x", "slow@3", "absent,", "fe@1,,",
                          "reset", "reset@0"}) {
    std::string error;
    EXPECT_FALSE(ParseFaults(bad, &error)) << bad;
    EXPECT_NE(error.find("TQ780_SIM_FAULTS"), std::string::npos) << bad;
  }
  std::string error;
  auto ok = ParseFaults("absent,fe@1-3,mute@9,reset@4-5", &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_TRUE(ok->absent);
  ASSERT_EQ(ok->rules.size(), 3u);
  EXPECT_EQ(ok->rules[2].kind, FaultRule::kReset);
  EXPECT_EQ(ok->rules[2].last, 5);
  EXPECT_TRUE(ParseFaults("", &error));
}

TEST(SimKeyboard, StateFileRoundTripsAndBadFilesAreRefused) {
  const std::string path =
      ::testing::TempDir() + "sim_state_test_" + std::to_string(::getpid()) + ".json";
  std::remove(path.c_str());
  {
    SimKeyboard kb = NewKeyboard("", path);
    const std::vector<std::int16_t> abc = {0x1C, 0xF0, 0x1C};
    SendAll(kb, MakeKeyCodePackets(5, abc, 3, EndRule::kControl));
    SendAll(kb, MakeSettingPacket(kSettingBuzzer, 1));
  }
  std::string error;
  auto loaded = LoadMemory(path, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->keys[5], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));
  EXPECT_EQ(loaded->settings.at(2), 1);

  for (const char* text :
       {"not json", "[1,2]", "{\"keys\": {\"85\": []}}", "{\"charTable\": [1, 2]}",
        "{\"keys\": {\"1\": [300]}}", "{\"setings\": {}}", "{\"resets\": 3000000000}",
        "{\"resets\": 2147483648}", "{\"resets\": -1}", "{\"resets\": 1.5}"}) {
    { std::ofstream(path) << text; }
    EXPECT_FALSE(LoadMemory(path, &error)) << text;
    EXPECT_NE(error.find(path), std::string::npos);
  }
  std::remove(path.c_str());
  EXPECT_TRUE(LoadMemory(path, &error));  // missing: a new keyboard
  // A FIFO would hold the open until someone writes to it.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  EXPECT_FALSE(LoadMemory(path, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  std::remove(path.c_str());
}

TEST(SimKeyboard, ResetCountStopsAtItsLargestValue) {
  Memory m = NewKeyboardMemory();
  m.resets = kMaxResets - 1;
  SimKeyboard kb(m, "", Faults{});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(kb.Receive(0xFF), (Replies{0xFA, 0xAA}));
  EXPECT_EQ(kb.memory().resets, kMaxResets);
  const std::string path =
      ::testing::TempDir() + "sim_resets_test_" + std::to_string(::getpid()) + ".json";
  std::string error;
  ASSERT_TRUE(SaveMemory(kb.memory(), path, &error)) << error;
  const auto loaded = LoadMemory(path, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->resets, kMaxResets);
  std::remove(path.c_str());
}

// A keyboard that cannot keep what a byte changed does not acknowledge it, nor anything after
// it, until its state file can be written again.
TEST(SimKeyboard, AFailedSaveRefusesEveryByteUntilASaveSucceeds) {
  const std::string dir = ::testing::TempDir() + "sim_save_test_" + std::to_string(::getpid());
  const std::string path = dir + "/state.json";
  RemoveTree(dir);
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  SimKeyboard kb = NewKeyboard("", path);
  // A folder with something in it stands where the file goes: no rename can replace it.
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  std::ofstream(path + "/inside") << "x";

  const Bytes packet = MakeSettingPacket(kSettingBuzzer, 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SendAll(kb, packet), (Replies{0xFA, 0xFA, 0xFA, 0xFA, 0xFE}));
  EXPECT_EQ(SendAll(kb, {packet.back(), 0xFF, 0xEE}), (Replies{0xFE, 0xFE, 0xFE}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot write simulated keyboard state " + path), std::string::npos);
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  EXPECT_FALSE(kb.saveError().empty());
  EXPECT_EQ(kb.memory().resets, 0);  // the refused reset changed nothing

  RemoveTree(path);
  EXPECT_EQ(kb.Receive(0xEE), (Replies{0xEE}));  // saved now; the byte is taken as usual
  EXPECT_TRUE(kb.saveError().empty());
  std::string error;
  const auto kept = LoadMemory(path, &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->settings.at(kSettingBuzzer), 1);
  RemoveTree(dir);
}

}  // namespace
}  // namespace tq780::sim
