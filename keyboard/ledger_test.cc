/*
 * Exercises the ledger on real files in a temporary folder made anew for each fixture test: order
 * and lookup, damaged lines, rotation, competing processes and the layout copies. Some tests write
 * the file directly to set up states that Append would not leave, then go through Append or Read.
 * The default folder is tested apart, as it depends on the environment and needs no files.
 */
#include "keyboard/ledger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tq780::keyboard {
namespace {

namespace fs = std::filesystem;

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tq780-ledger-XXXXXX";
    // mkdtemp replaces the X's in the array itself, so the pattern cannot be a string literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The time and host are fixed, so entries with the same arguments give lines of equal length,
  // which the rotation test counts on.
  static LedgerEntry Entry(const std::string& link, const std::string& sha, int key = 1) {
    LedgerEntry e;
    e.time = "2027-01-03T20:15:00Z";
    e.host = "till-7";
    e.link = link;
    e.program = "tq780";
    e.file = "shop.toml";
    e.sha256 = sha;
    e.keys = {key};
    e.verdict = "ok";
    return e;
  }
  std::string root_;
};

TEST_F(LedgerTest, AppendsLinesAndReadsThemBackInOrder) {
  const Ledger ledger(root_ + "/s/tq780");  // made when missing
  std::string error;
  ASSERT_TRUE(ledger.Append(Entry("sim", "a"), &error)) << error;
  LedgerEntry failed = Entry("serio:serio0", "b", 2);
  failed.verdict = "key 2 not accepted";
  ASSERT_TRUE(ledger.Append(failed, &error)) << error;
  ASSERT_TRUE(ledger.Append(Entry("sim", "c"), &error)) << error;
  const LedgerRead read = ledger.Read();
  EXPECT_TRUE(read.damaged.empty());
  ASSERT_EQ(read.entries.size(), 3u);
  EXPECT_EQ(read.entries[1].verdict, "key 2 not accepted");
  EXPECT_FALSE(read.entries[1].ok());
  // Two entries have the link "sim"; the later one must win.
  EXPECT_EQ(Ledger::Last(read, "sim")->sha256, "c");
  EXPECT_EQ(Ledger::Last(read, "serio:serio0")->keys, std::vector<int>{2});
  EXPECT_FALSE(Ledger::Last(read, "serio:serio1"));
}

TEST_F(LedgerTest, ARelativeFolderIsMadeFromTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  std::string error;
  const bool written = Ledger("a/b").Append(Entry("sim", "a"), &error);
  // The working folder is put back before the assertion, which would leave the test on failure and
  // keep the process inside a folder that TearDown removes.
  fs::current_path(before);
  ASSERT_TRUE(written) << error;
  EXPECT_TRUE(fs::is_regular_file(root_ + "/a/b/ledger.jsonl"));
}

TEST_F(LedgerTest, ADamagedLineIsReportedAndSkipped) {
  const Ledger ledger(root_);
  {
    std::ofstream f(ledger.path());
    f << LedgerLine(Entry("sim", "a")) << "\n"
      << "{\"time\": \"cut short\n"
      << "{\"time\":\"t\"}\n"
      << LedgerLine(Entry("sim", "b")) << "\n"
      << LedgerLine(Entry("sim", "torn")).substr(0, 40);  // no line end
  }
  const LedgerRead read = ledger.Read();
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[1].sha256, "b");
  ASSERT_EQ(read.damaged.size(), 3u);
  EXPECT_EQ(read.damaged[0], ledger.path() + ":2: not a JSON object");
  EXPECT_EQ(read.damaged[1], ledger.path() + ":3: a member is missing or of the wrong kind");
  // The cut line is also broken JSON, but the missing line end is checked first and gives the
  // reason.
  EXPECT_EQ(read.damaged[2], ledger.path() + ":5: the line is not finished");
}

TEST_F(LedgerTest, RotatesBeforeALineWouldPassTheSize) {
  const Ledger ledger(root_);
  const std::string line = LedgerLine(Entry("sim", "old")) + "\n";
  {
    std::ofstream f(ledger.path());
    // Fills the file until one more line would pass the limit, so that the next append, of a line
    // just as long, must rotate.
    while (f.tellp() + static_cast<std::streamoff>(line.size()) <= std::streamoff(kRotateBytes))
      f << line;
  }
  const auto full = fs::file_size(ledger.path());
  std::string error;
  ASSERT_TRUE(ledger.Append(Entry("sim", "new"), &error)) << error;
  EXPECT_EQ(fs::file_size(ledger.path() + ".1"), full);
  EXPECT_EQ(fs::file_size(ledger.path()), line.size());  // the new line alone
  const LedgerRead read = ledger.Read();
  EXPECT_TRUE(read.damaged.empty());
  // The rotated file holds equal lines, so its size divided by the line's length is their number;
  // the one is the new entry.
  EXPECT_EQ(read.entries.size(), full / line.size() + 1);
  EXPECT_EQ(read.entries.back().sha256, "new");  // the rotated file is read first
}

// Writers that run at once each leave whole lines: none is torn or lost.
TEST_F(LedgerTest, WritersAtOnceLeaveWholeLines) {
  const Ledger ledger(root_);
  // 900 lines of under 350 bytes stay below 315000 bytes, so no rotation takes part here.
  constexpr int kWriters = 6, kLines = 150;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it neither returns into the test runner nor runs
    // TearDown, which would remove the folder while the others write.
    if (pid == 0) {
      std::string error;
      for (int i = 0; i < kLines; ++i) {
        // Each writer repeats its own letter, and its exit status is how a failed append reaches
        // the parent.
        if (!ledger.Append(Entry("sim", std::string(200, static_cast<char>('a' + w)), i), &error))
          ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const LedgerRead read = ledger.Read();
  EXPECT_TRUE(read.damaged.empty());
  // Damaged lines would show torn writes; the count shows lost ones.
  EXPECT_EQ(read.entries.size(), static_cast<std::size_t>(kWriters * kLines));
}

TEST_F(LedgerTest, TheLastLayoutOfEachLinkIsKeptAndForgotten) {
  const Ledger ledger(root_);
  std::string error;
  ASSERT_TRUE(ledger.SaveLastLayout("serio:serio0", "one", &error)) << error;
  ASSERT_TRUE(ledger.SaveLastLayout("sim", "two", &error)) << error;
  EXPECT_EQ(ledger.LastLayoutPath("serio:serio0"), root_ + "/last/serio-serio0.toml");
  std::ifstream f(ledger.LastLayoutPath("serio:serio0"));
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "one");
  // Forgetting one link must leave the other link's copy in place.
  ledger.ForgetLastLayout("serio:serio0");
  EXPECT_FALSE(fs::exists(ledger.LastLayoutPath("serio:serio0")));
  EXPECT_TRUE(fs::exists(ledger.LastLayoutPath("sim")));
  // A link's value never leaves the folder.
  EXPECT_EQ(ledger.LastLayoutPath("../x"), root_ + "/last/-..-x.toml");
}

TEST(LedgerFolder, TheServicesStateFolderFirst) {
  const char* saved[] = {std::getenv("STATE_DIRECTORY"), std::getenv("XDG_STATE_HOME")};
  // The values are copied because setenv may invalidate what getenv returned. Afterwards the saved
  // pointers serve only to tell whether a variable was set.
  const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : ""};
  ::setenv("STATE_DIRECTORY", "/var/lib/tq780:/var/lib/other", 1);
  ::setenv("XDG_STATE_HOME", "/home/ann/.state", 1);
  EXPECT_EQ(Ledger::DefaultFolder(), "/var/lib/tq780");
  ::unsetenv("STATE_DIRECTORY");
  EXPECT_EQ(Ledger::DefaultFolder(), "/home/ann/.state/tq780");
  // A variable that was unset is unset again rather than left empty, so later tests in this
  // process find the environment as it was.
  saved[0] ? (void)::setenv("STATE_DIRECTORY", keep[0].c_str(), 1)
           : (void)::unsetenv("STATE_DIRECTORY");
  saved[1] ? (void)::setenv("XDG_STATE_HOME", keep[1].c_str(), 1)
           : (void)::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace tq780::keyboard
