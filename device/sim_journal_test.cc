#include "device/sim_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "device/sim_controller.h"
#include "protocol/frames.h"

namespace tq780::sim {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The header a journal on `stateText` starts with, as the writer makes it.
std::string HeaderFor(const std::string& stateText, const std::string& dir) {
  const std::string state = dir + "/header-state.json";
  const std::string journal = JournalPath(state);
  Write(state, stateText);
  JournalWriter writer(journal);
  std::string error;
  EXPECT_TRUE(writer.Start(stateText, state, &error)) << error;
  writer.Stop();
  const std::string header = Read(journal);
  fs::remove(state);
  fs::remove(journal);
  return header;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "sim_journal_test_" + std::to_string(::getpid());
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    state_ = dir_ + "/state.json";
    journal_ = JournalPath(state_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What a program killed now would leave: the state file and the journal as they are.
  std::string LeftByAKill() {
    const std::string copy = dir_ + "/killed.json";
    fs::copy_file(state_, copy, fs::copy_options::overwrite_existing);
    if (fs::exists(journal_))
      fs::copy_file(journal_, JournalPath(copy), fs::copy_options::overwrite_existing);
    return copy;
  }

  std::string dir_, state_, journal_;
};

using Replies = std::vector<std::uint8_t>;

Replies SendAll(SimKeyboard& kb, const Bytes& bytes) {
  Replies all;
  for (std::uint8_t b : bytes) {
    Replies r = kb.Receive(b);
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

// A frame of every kind, so that every kind of record is written and read back.
Bytes EveryKindOfFrame() {
  const std::vector<std::int16_t> abc = {0x1C, 0xF0, 0x1C};
  const std::vector<std::int16_t> full(64, 0x29);
  Bytes run;
  auto add = [&](const Bytes& b) { run.insert(run.end(), b.begin(), b.end()); };
  add(MakeSettingPacket(kSettingBuzzer, 1));
  add(MakeKeyCodePackets(1, abc, 3, EndRule::kConsole));
  add(MakeKeyCodePackets(84, full, 64, EndRule::kConsole));
  add(MakeKeyCodePackets(1, std::vector<std::int16_t>{0x16}, 1, EndRule::kConsole));  // shorter
  add(MakeCharacterPairFrame(0x41, 1, 0x1C));
  add(MakeChecksumCommandFrame(1, 7, 0));
  add(MakeTypematicCommand(1, 11));
  add(MakeDirectKeyPacket(5, 0x33));
  add(MakeDirectSettingPacket(1, 0));
  add(MakeDirectCharacterPacket(0, 0, 0x45));
  add(MakeDirectCharacterPacket(1, 1, 0x16));
  run.push_back(0xFF);  // a reset is counted
  return run;
}

TEST_F(JournalTest, EveryAcceptedFrameIsKeptWithoutRewritingTheStateFile) {
  SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
  const Bytes run = EveryKindOfFrame();
  SendAll(kb, run);
  kb.SetMousePort(false);
  ASSERT_TRUE(kb.saveError().empty()) << kb.saveError();

  // The state file was written once, at the first change; the rest is one line a change.
  std::string error;
  fs::copy_file(state_, state_ + ".alone");
  const auto fileAlone = LoadMemory(state_ + ".alone", &error);
  ASSERT_TRUE(fileAlone) << error;
  EXPECT_NE(*fileAlone, kb.memory());
  EXPECT_TRUE(fileAlone->settings.count(kSettingBuzzer));  // the first change
  const std::string journal = Read(journal_);
  EXPECT_GT(std::count(journal.begin(), journal.end(), '\n'), 70);

  // A program killed now leaves all it accepted, for every reader.
  int journaled = 0;
  const auto killed = LoadMemory(LeftByAKill(), &error, &journaled);
  ASSERT_TRUE(killed) << error;
  EXPECT_EQ(*killed, kb.memory());
  EXPECT_GT(journaled, 0);
  EXPECT_FALSE(killed->mousePort);
  EXPECT_EQ(killed->resets, 1);

  // Folded: the state file alone holds everything, and no journal is left to add to it.
  kb.Fold();
  EXPECT_FALSE(fs::exists(journal_));
  fs::copy_file(state_, state_ + ".alone", fs::copy_options::overwrite_existing);
  EXPECT_EQ(LoadMemory(state_ + ".alone", &error), kb.memory());
}

TEST_F(JournalTest, AStateFileOrJournalTooLargeForAKeyboardIsRefusedUnread) {
  // Sparse: as large as a file another user prepared, without the disk to hold it.
  const auto huge = [](const std::string& path) {
    std::ofstream(path).close();
    fs::resize_file(path, std::uintmax_t{400} << 20);
  };
  const struct {
    const char* what;
    std::function<void()> prepare;
  } cases[] = {
      {"state file", [&] { huge(state_); }},
      {"journal",
       [&] {
         Write(state_, "{}");
         huge(journal_);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    std::string error;
    EXPECT_FALSE(LoadMemory(state_, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    fs::remove(state_);
    fs::remove(journal_);
  }
}

TEST_F(JournalTest, AUnitThatGoesOnAndOnIsFoldedBeforeItsJournalIsTooLarge) {
  SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
  const std::vector<std::int16_t> full(64, 0x29);
  const Bytes key = MakeKeyCodePackets(7, full, 64, EndRule::kConsole);
  // Some megabytes of records in one transfer unit, beyond half the limit.
  const std::size_t downloads = kJournalLimit / 2 / 6000 + 200;
  std::uintmax_t largest = 0;
  for (std::size_t i = 0; i < downloads; ++i) {
    SendAll(kb, key);
    if (fs::exists(journal_)) largest = std::max(largest, fs::file_size(journal_));
  }
  ASSERT_TRUE(kb.saveError().empty()) << kb.saveError();
  EXPECT_LE(largest, kJournalLimit / 2 + 1024);
  std::string error;
  const auto killed = LoadMemory(LeftByAKill(), &error);
  ASSERT_TRUE(killed) << error;
  EXPECT_EQ(*killed, kb.memory());
}

TEST_F(JournalTest, ARecordCutShortByAKillIsIgnoredAndADamagedOneRefused) {
  const std::string stateText = StateText(NewKeyboardMemory());
  const std::string header = HeaderFor(stateText, dir_);
  ASSERT_EQ(header.back(), '\n');
  struct Case {
    const char* what;
    std::string journal;
    bool refused;
    int records;
    int key1Codes;  // how many codes key 1 holds after it
  };
  const std::vector<Case> cases = {
      {"header only", header, false, 0, 0},
      {"header cut short", header.substr(0, 10), false, 0, 0},
      {"two records", header + "keys 1 28\nkeys 1 28 240\n", false, 2, 2},
      {"last record cut short", header + "keys 1 28\nkeys 1 28 24", false, 1, 1},
      {"cut after its last number", header + "keys 1 28\nkeys 1 28 240", false, 1, 1},
      {"left over from another state file", HeaderFor(StateText(Memory{}), dir_) + "keys 1 28\n",
       false, 0, 0},
      {"a whole line that is no record", header + "keys 1 28\nkeys 1 2x\nkeys 1\n", true, 0, 0},
      {"not a journal", "hello\nkeys 1 28\n", true, 0, 0},
      {"key past 84", header + "keys 85 1\n", true, 0, 0},
      {"end marker as a code", header + "keys 1 247\n", true, 0, 0},
      {"more than 64 codes",
       header + "keys 1" +
           [] {
             std::string s;
             for (int i = 0; i < 65; ++i) s += " 1";
             return s + "\n";
           }(),
       true, 0, 0},
      {"byte past 255", header + "settings 2 256\n", true, 0, 0},
      {"character past the table", header + "charTable 256 1\n", true, 0, 0},
      {"position past 83", header + "positionCodes 84 1\n", true, 0, 0},
      {"mouse port neither", header + "mousePort 2\n", true, 0, 0},
      {"resets past the count", header + "resets 2147483648\n", true, 0, 0},
      {"negative", header + "typematic -1\n", true, 0, 0},
      {"unknown member", header + "setings 2 1\n", true, 0, 0},
      {"blank at the end", header + "settings 2 1 \n", true, 0, 0},
  };
  for (const Case& c : cases) {
    Memory m = NewKeyboardMemory();
    std::string wrong;
    const auto applied = ApplyJournal(c.journal, stateText, m, &wrong);
    EXPECT_EQ(!applied, c.refused) << c.what << ": " << wrong;
    if (!applied) {
      EXPECT_EQ(m, NewKeyboardMemory()) << c.what << ": a refused journal changes nothing";
      continue;
    }
    EXPECT_EQ(*applied, c.records) << c.what;
    EXPECT_EQ(m.keys[1].size(), static_cast<std::size_t>(c.key1Codes)) << c.what;
  }

  // Through the state file: a damaged journal refuses the state, naming the journal.
  Write(state_, stateText);
  Write(journal_, header + "keys 1 2x\n");
  std::string error;
  EXPECT_FALSE(LoadMemory(state_, &error));
  EXPECT_NE(error.find(journal_), std::string::npos) << error;
  // A FIFO as the journal is refused without waiting on it.
  fs::remove(journal_);
  ASSERT_EQ(::mkfifo(journal_.c_str(), 0600), 0);
  EXPECT_FALSE(LoadMemory(state_, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// A new state file written over the old one (tq780-sim reset, a file put back by hand) is not
// added to by the journal of the old one.
TEST_F(JournalTest, AStateFileWrittenSinceIsNotAddedTo) {
  {
    SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
    SendAll(kb, MakeSettingPacket(kSettingBuzzer, 1));
    SendAll(kb, MakeKeyCodePackets(3, std::vector<std::int16_t>{0x1C}, 1, EndRule::kConsole));
    const std::string killed = LeftByAKill();
    std::string error;
    ASSERT_TRUE(SaveMemory(NewKeyboardMemory(), killed, &error)) << error;
    EXPECT_FALSE(fs::exists(JournalPath(killed)));
    EXPECT_EQ(LoadMemory(killed, &error), NewKeyboardMemory());
    // By hand, with the journal still there.
    const std::string again = LeftByAKill();
    Write(again, StateText(NewKeyboardMemory()));
    EXPECT_EQ(LoadMemory(again, &error), NewKeyboardMemory());
  }
  // The keyboard folds when it goes, so that the file alone is whole.
  EXPECT_FALSE(fs::exists(journal_));
}

// The next transfer unit folds in what a killed program journaled.
TEST_F(JournalTest, TheNextOpenFoldsWhatAKilledProgramLeft) {
  Memory expected;
  {
    SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
    SendAll(kb, MakeSettingPacket(kSettingBuzzer, 1));
    SendAll(kb, MakeKeyCodePackets(7, std::vector<std::int16_t>{0x1C, 0x32}, 2, EndRule::kConsole));
    expected = kb.memory();
    const std::string killed = LeftByAKill();
    fs::rename(killed, state_ + ".kept");
    fs::rename(JournalPath(killed), JournalPath(state_ + ".kept"));
  }
  fs::rename(state_ + ".kept", state_);
  fs::rename(JournalPath(state_ + ".kept"), journal_);
  ASSERT_TRUE(fs::exists(journal_));

  SimController port(std::make_unique<SimKeyboard>(NewKeyboardMemory(), state_, Faults{}), "");
  std::string error;
  ASSERT_TRUE(port.Open(&error)) << error;
  EXPECT_FALSE(fs::exists(journal_));
  EXPECT_EQ(port.keyboard().memory(), expected);
  // The journal of the open unit is folded at its close.
  port.WriteCommand(0xA7);
  EXPECT_TRUE(fs::exists(journal_));
  port.Close();
  EXPECT_FALSE(fs::exists(journal_));
  expected.mousePort = false;
  EXPECT_EQ(LoadMemory(state_, &error), expected);
}

// A journal that cannot take a whole line (a full disk, here a file size limit): the frame
// is refused, the part of the line written is taken back, and nothing acknowledged is lost.
TEST_F(JournalTest, ALineTheDiskCannotTakeIsRefusedAndTakenBack) {
  SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
  SendAll(kb, MakeSettingPacket(kSettingBuzzer, 1));
  SendAll(kb, MakeSettingPacket(kSettingSentinels, 1));
  const auto size = fs::file_size(journal_);
  const Memory acknowledged = kb.memory();

  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = size + 4;  // "settings 5 1\n" does not fit
  setrlimit(RLIMIT_FSIZE, &limit);
  const Replies refused = SendAll(kb, MakeSettingPacket(kSettingCarriageReturn, 1));
  const Replies stillRefused = SendAll(kb, {0xEE});
  const std::string said = kb.saveError();  // on standard error too, not captured: the limit
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(refused, (Replies{0xFA, 0xFA, 0xFA, 0xFA, 0xFE}));
  EXPECT_EQ(stillRefused, (Replies{0xFE}));
  EXPECT_NE(said.find(journal_), std::string::npos) << said;
  EXPECT_EQ(fs::file_size(journal_), size);
  std::string error;
  EXPECT_EQ(LoadMemory(LeftByAKill(), &error), acknowledged) << error;
  EXPECT_EQ(kb.Receive(0xEE), (Replies{0xEE}));  // the disk takes it again
  EXPECT_TRUE(kb.saveError().empty());
}

TEST_F(JournalTest, TheJournalMayBeReadByWhoeverReadsTheStateFile) {
  Write(state_, StateText(NewKeyboardMemory()));
  ASSERT_EQ(::chmod(state_.c_str(), 0640), 0);
  SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
  SendAll(kb, MakeSettingPacket(kSettingBuzzer, 1));
  struct stat st {};
  ASSERT_EQ(::stat(journal_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A reader takes no lock: while the holder folds the journal in again and again, every read is
// the memory of one moment, never older than what an earlier read saw.
TEST_F(JournalTest, AReaderNeverSeesTheMemoryGoBackWhileTheHolderFolds) {
  std::atomic<bool> done{false};
  std::thread holder([&] {
    SimKeyboard kb(NewKeyboardMemory(), state_, Faults{});
    std::vector<std::int16_t> codes;
    for (int key = 1; key <= kKeyCount; ++key) {
      for (int i = 0; i < 64; ++i) {
        const std::uint8_t page = static_cast<std::uint8_t>(key + 7);
        SendAll(kb, {kFrameStart, 0x10, static_cast<std::uint8_t>(i), page, kFrameEnd});
      }
      kb.Fold();  // the end of a transfer unit
    }
    done = true;
  });
  std::size_t seen = 0;
  int reads = 0;
  std::string error;
  bool wentBack = false;
  while ((!done || reads == 0) && !wentBack) {
    const auto m = LoadMemory(state_, &error);
    std::size_t codes = 0;
    if (m)
      for (const auto& key : m->keys) codes += key.size();
    wentBack = !m || codes < seen;
    EXPECT_TRUE(m) << error;
    EXPECT_GE(codes, seen) << "read " << reads;
    seen = codes;
    ++reads;
  }
  holder.join();
  EXPECT_EQ(LoadMemory(state_, &error)->keys[kKeyCount].size(), 64u);
}

}  // namespace
}  // namespace tq780::sim
