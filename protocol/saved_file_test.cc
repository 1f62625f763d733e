#include "protocol/saved_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tq780 {
namespace {

// Removes a test's folder; what cannot be removed is left.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

class SavedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "saved_file_test" + std::to_string(::getpid());
    RemoveTree(dir_);
    ASSERT_EQ(::mkdir(dir_.c_str(), 0755), 0);
    path_ = dir_ + "/state.json";
  }
  void TearDown() override { RemoveTree(dir_); }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

  // The id of a process that has ended.
  static long EndedPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }

  std::string dir_, path_;
};

TEST_F(SavedFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
  Write(path_, "12345");
  const FileRead ok = ReadRegularFile(path_, 5);
  EXPECT_EQ(ok.result, FileRead::kOk);
  EXPECT_EQ(ok.text, "12345");
  EXPECT_EQ(ReadRegularFile(path_, 4).result, FileRead::kTooLarge);
  EXPECT_EQ(ReadRegularFile(dir_ + "/none").result, FileRead::kMissing);
  // A FIFO with no writer would hold an ordinary open for ever.
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& p : {fifo, dir_}) {
    const FileRead r = ReadRegularFile(p);
    EXPECT_EQ(r.result, FileRead::kNotRegular) << p;
    EXPECT_EQ(r.reason, "not a regular file");
  }
}

TEST_F(SavedFileTest, ReplaceWritesWholeOrLeavesTheOldFile) {
  Write(path_, "old");
  std::string reason;
  ASSERT_TRUE(ReplaceFile(path_, "new text", &reason)) << reason;
  EXPECT_EQ(ReadRegularFile(path_).text, "new text");
  EXPECT_FALSE(Exists(TempFileFor(path_)));
  // A leftover of an earlier save of ours is taken over.
  Write(TempFileFor(path_), "half");
  ASSERT_TRUE(ReplaceFile(path_, "again", &reason, /*sync=*/false)) << reason;
  EXPECT_EQ(ReadRegularFile(path_).text, "again");

  // The rename cannot put a file over a folder that holds something.
  const std::string busy = dir_ + "/busy";
  ASSERT_EQ(::mkdir(busy.c_str(), 0755), 0);
  Write(busy + "/inside", "x");
  EXPECT_FALSE(ReplaceFile(busy, "data", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(Exists(TempFileFor(busy)));
}

TEST_F(SavedFileTest, StaleTempFilesOfEndedProcessesAreRemoved) {
  const long ended = EndedPid();
  const std::string dead = path_ + ".tmp" + std::to_string(ended);
  const std::string deadAttempt = path_ + ".tmp" + std::to_string(ended) + "-3";
  const std::string own = TempFileFor(path_);
  const std::string init = path_ + ".tmp1";  // a process that runs
  const std::string other = dir_ + "/other.json.tmp" + std::to_string(ended);
  const std::string notOurs[] = {path_ + ".tmp", path_ + ".tmpx" + std::to_string(ended),
                                 path_ + ".tmp" + std::to_string(ended) + "-",
                                 path_ + ".tmp" + std::to_string(ended) + ".bak"};
  for (const std::string& p : {dead, deadAttempt, own, init, other}) Write(p, "x");
  for (const std::string& p : notOurs) Write(p, "x");
  const std::string folder = path_ + ".tmp" + std::to_string(EndedPid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

  EXPECT_EQ(RemoveStaleTempFiles(path_), 2);
  EXPECT_FALSE(Exists(dead));
  EXPECT_FALSE(Exists(deadAttempt));
  for (const std::string& p : {own, init, other, folder}) EXPECT_TRUE(Exists(p)) << p;
  for (const std::string& p : notOurs) EXPECT_TRUE(Exists(p)) << p;
  // A name without a folder is looked for in the working folder.
  EXPECT_EQ(RemoveStaleTempFiles("no-such-name-here"), 0);
}

}  // namespace
}  // namespace tq780
