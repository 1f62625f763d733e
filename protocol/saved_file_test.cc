#include "protocol/saved_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/stop_signals.h"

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
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // The names in the test's folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir_.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The id of a process that has ended.
  static long EndedPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }

  std::string dir_, path_;
};

TEST_F(SavedFileTest, ReplaceWritesWholeOrLeavesTheOldFile) {
  Write(path_, "old");
  std::string reason;
  ASSERT_TRUE(ReplaceFile(path_, "new text", &reason)) << reason;
  EXPECT_EQ(ReadRegularFile(path_).text, "new text");
  EXPECT_EQ(Entries(), std::vector<std::string>{"state.json"});
  ASSERT_TRUE(ReplaceFile(path_, "again", &reason, /*sync=*/false)) << reason;
  EXPECT_EQ(ReadRegularFile(path_).text, "again");

  // The rename cannot put a file over a folder that holds something.
  const std::string busy = dir_ + "/busy";
  ASSERT_EQ(::mkdir(busy.c_str(), 0755), 0);
  Write(busy + "/inside", "x");
  EXPECT_FALSE(ReplaceFile(busy, "data", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"busy", "state.json"}));
}

TEST_F(SavedFileTest, TheTemporaryNameCannotBeTakenFirst) {
  // Names another user could guess (this process's id, with or without a count) are in the
  // way; the save does not need them.
  const std::string pid = std::to_string(::getpid());
  for (const std::string& name : {path_ + ".tmp" + pid, path_ + ".tmp" + pid + "-0"})
    ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
  Write(path_, "old");
  std::string reason;
  ASSERT_TRUE(ReplaceFile(path_, "new", &reason)) << reason;
  EXPECT_EQ(ReadRegularFile(path_).text, "new");
}

TEST_F(SavedFileTest, TheOldFilesModeAndOwnerAreKept) {
  const struct { mode_t mode; } cases[] = {{0600}, {0640}, {0664}, {0755}};
  for (const auto& c : cases) {
    Write(path_, "old");
    ASSERT_EQ(::chmod(path_.c_str(), c.mode), 0);
    std::string reason;
    ASSERT_TRUE(ReplaceFile(path_, "new", &reason)) << reason;
    EXPECT_EQ(ModeOf(path_), c.mode);
  }
  // A new file is made as any program makes one: 0666 less the umask.
  const std::string fresh = dir_ + "/fresh.bin";
  const mode_t mask = ::umask(027);
  std::string reason;
  const bool saved = ReplaceFile(fresh, "x", &reason);
  ::umask(mask);
  ASSERT_TRUE(saved) << reason;
  EXPECT_EQ(ModeOf(fresh), 0640u);

  // Root saving a user's file leaves it the user's.
  if (::geteuid() != 0) GTEST_SKIP() << "keeping another user's ownership needs root";
  ASSERT_EQ(::chown(path_.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFile(path_, "by root", &reason)) << reason;
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SavedFileTest, AReadOnlyFileIsRefusedAndLeftAlone) {
  for (const mode_t mode : {0444, 0400, 0}) {
    Write(path_, "kept");
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    std::string reason;
    EXPECT_FALSE(ReplaceFile(path_, "lost", &reason));
    char expected[64];
    std::snprintf(expected, sizeof expected, "it is read-only (mode %04o); it was not replaced",
                  static_cast<unsigned>(mode));
    EXPECT_EQ(reason, expected);
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(ReadRegularFile(path_).text, "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"state.json"});
  }
}

TEST_F(SavedFileTest, AnotherUsersFileInASharedFolderIsNotTakenOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The folder lets anyone add and rename; the file is root's, 0644.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  Write(path_, "root's");
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string reason;
    if (ReplaceFile(path_, "nobody's", &reason)) ::_exit(1);
    ::_exit(reason == "Permission denied (mode 0644); it was not replaced" ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another reason, 3: no user to be";
  EXPECT_EQ(ReadRegularFile(path_).text, "root's");
  EXPECT_EQ(Entries(), std::vector<std::string>{"state.json"});
}

// A child that saves `size` bytes over path_ and stops in the middle of writing them: its
// file size limit raises SIGXFSZ there, whose handler tells the parent and waits to be
// ended. Returns the child's id; `ready` is the read end of the handshake.
static int gHandshake = -1;
static void OnFileSizeLimit(int) {
  const char byte = 'w';
  if (::write(gHandshake, &byte, 1) != 1) ::_exit(3);
  for (;;) ::pause();
}

pid_t StartStoppedSave(const std::string& path, std::size_t size, int* ready, bool policy) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (policy) InstallStopPolicy();  // as every program of the suite does in its main
    ::close(pipe_fds[0]);
    gHandshake = pipe_fds[1];
    struct sigaction sa {};
    sa.sa_handler = OnFileSizeLimit;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGXFSZ, &sa, nullptr);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    ReplaceFile(path, std::string(size, 'n'), &reason);
    ::_exit(2);  // never reached: the save stops in its write
  }
  ::close(pipe_fds[1]);
  *ready = pipe_fds[0];
  return pid;
}

// Ends and reaps the child when a check fails before the test has waited for it.
struct Reaper {
  pid_t pid = -1;
  ~Reaper() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST_F(SavedFileTest, AProgramEndedDuringASaveLeavesTheOldFileWhole) {
  // Without the program's stop policy (a library's host that has none), nothing removes it.
  const struct {
    int signal;
    bool policy;
    bool temp_removed;  // by the policy's handler; a kill cannot be handled
  } cases[] = {{SIGTERM, true, true},
               {SIGINT, true, true},
               {SIGHUP, true, true},
               {SIGKILL, true, false},
               {SIGTERM, false, false}};
  for (const auto& c : cases) {
    Write(path_, "old layout");
    int ready = -1;
    const pid_t pid = StartStoppedSave(path_, 65536, &ready, c.policy);
    ASSERT_GT(pid, 0);
    Reaper reaper{pid};
    char byte = 0;
    ASSERT_EQ(::read(ready, &byte, 1), 1) << "the save never reached its write";
    ::close(ready);
    // Half written: the temporary file is there, the target untouched.
    EXPECT_EQ(Entries().size(), 2u);
    ASSERT_EQ(::kill(pid, c.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    reaper.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(ReadRegularFile(path_).text, "old layout") << c.signal;
    if (c.temp_removed) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"state.json"}) << c.signal;
    } else {
      // The next save clears what the killed one left.
      EXPECT_EQ(RemoveStaleTempFiles(path_), 1);
      EXPECT_EQ(Entries(), std::vector<std::string>{"state.json"});
    }
  }
}

TEST_F(SavedFileTest, ASignalTheProgramHandlesLetsTheSaveFinish) {
  // A program that catches SIGTERM ends at its own time, after the save.
  struct sigaction sa {
  }, old{};
  sa.sa_handler = [](int) {};
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  Write(path_, "old");
  std::string reason;
  ASSERT_TRUE(ReplaceFile(path_, "new", &reason)) << reason;
  struct sigaction now {};
  ::sigaction(SIGUSR1, &old, &now);
  EXPECT_EQ(now.sa_handler, sa.sa_handler) << "the save left another handler in place";
  EXPECT_EQ(ReadRegularFile(path_).text, "new");
}

TEST_F(SavedFileTest, StaleTempFilesOfEndedProcessesAreRemoved) {
  const long ended = EndedPid();
  const std::string dead = path_ + ".tmp" + std::to_string(ended);
  const std::string deadAttempt = path_ + ".tmp" + std::to_string(ended) + "-3";
  const std::string deadSave = path_ + ".tmp" + std::to_string(ended) + ".aZ09xQ";
  const std::string own = path_ + ".tmp" + std::to_string(::getpid()) + ".aZ09xQ";
  const std::string init = path_ + ".tmp1";  // a process that runs
  const std::string other = dir_ + "/other.json.tmp" + std::to_string(ended);
  const std::string notOurs[] = {path_ + ".tmp", path_ + ".tmpx" + std::to_string(ended),
                                 path_ + ".tmp" + std::to_string(ended) + "-",
                                 path_ + ".tmp" + std::to_string(ended) + ".bak",
                                 path_ + ".tmp" + std::to_string(ended) + ".a-b_c."};
  for (const std::string& p : {dead, deadAttempt, deadSave, own, init, other}) Write(p, "x");
  for (const std::string& p : notOurs) Write(p, "x");
  const std::string folder = path_ + ".tmp" + std::to_string(EndedPid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

  // Another user's leftover is theirs to clear.
  const std::string theirs = path_ + ".tmp" + std::to_string(ended) + ".Th31rs";
  Write(theirs, "x");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(theirs.c_str(), 4321, 4321), 0);
  }

  EXPECT_EQ(RemoveStaleTempFiles(path_), root ? 3 : 4);
  EXPECT_FALSE(Exists(dead));
  EXPECT_FALSE(Exists(deadAttempt));
  EXPECT_FALSE(Exists(deadSave));
  if (root) {
    EXPECT_TRUE(Exists(theirs));
  }
  for (const std::string& p : {own, init, other, folder}) EXPECT_TRUE(Exists(p)) << p;
  for (const std::string& p : notOurs) EXPECT_TRUE(Exists(p)) << p;
  // A name without a folder is looked for in the working folder.
  EXPECT_EQ(RemoveStaleTempFiles("no-such-name-here"), 0);
}

}  // namespace
}  // namespace tq780
