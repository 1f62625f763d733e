#include "device/keyboard_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace tq780 {
namespace {

class KeyboardLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tq780-lock-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // "sub" is not made here, so the tests that lock this path also need Acquire to make the
    // folder.
    path_ = dir_ + "/sub/kb.lock";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A second process that takes the lock, says so on a pipe, and holds it until told to let
  // go: the handshake keeps the test free of sleeps.
  pid_t HoldInChild() {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // With the unused ends closed on both sides, a process that dies gives the other an end of
      // file instead of an endless read.
      close(ready[0]);
      close(release[1]);
      // Made after the fork: an flock belongs to the open file description, which a fork would
      // share with the parent.
      KeyboardLock lock;
      std::string error;
      const char ok = lock.Acquire(path_, "the keyboard", &error) ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char c;
      if (read(release[0], &c, 1) < 0) _exit(2);
      lock.Release();
      // _exit keeps the child from running the parent's exit handlers and flushing its copied
      // output a second time.
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    close(ready[0]);
    release_ = release[1];
    return pid;
  }
  void LetGo(pid_t pid) {
    const char c = 'x';
    ASSERT_EQ(write(release_, &c, 1), 1);
    close(release_);
    int status = 0;
    // Once this returns the child is gone and its lock with it, so a following Acquire may use a
    // wait of zero.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::string dir_, path_;
  int release_ = -1;
};

TEST_F(KeyboardLockTest, SecondProcessIsToldWhoHoldsTheKeyboard) {
  const pid_t holder = HoldInChild();
  KeyboardLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(path_, "the keyboard on serio0", &error, std::chrono::milliseconds(0)));
  EXPECT_FALSE(lock.held());
  // The child runs this test program, so its name is the test's.
  EXPECT_EQ(error, "the keyboard on serio0 is in use by " +
                       std::string(program_invocation_short_name) + " (process " +
                       std::to_string(holder) + ")");
  LetGo(holder);
  EXPECT_TRUE(lock.Acquire(path_, "the keyboard", &error, std::chrono::milliseconds(0))) << error;
}

TEST_F(KeyboardLockTest, AHoldersNameIsBelievedOnlyAsAProgramAndANumber) {
  // Any member can write the lock file: what it says reaches the terminal in the message.
  const struct {
    std::string line, said;
  } cases[] = {
      {"tq780 1234\n", "tq780 (process 1234)"},
      {"tq780-02 77\n", "tq780-02 (process 77)"},
      {"\x1b]0;owned\x07 1234\n", "another program"},
      {"tq780 12\x1b[2J\n", "another program"},
      {"tq780 \xc2\x9b"
       "2J\n",
       "another program"},
      {std::string(200, 'a') + " 1\n", "another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const pid_t holder = HoldInChild();
    std::ofstream(path_, std::ios::trunc) << c.line;
    KeyboardLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire(path_, "serio0", &error, std::chrono::milliseconds(0)));
    EXPECT_EQ(error, "serio0 is in use by " + c.said);
    LetGo(holder);
  }
}

TEST_F(KeyboardLockTest, WaitsForTheHolderToFinish) {
  const pid_t holder = HoldInChild();
  std::thread letGo([&] { LetGo(holder); });
  KeyboardLock lock;
  // The 60 seconds are only a ceiling for a slow machine.
  std::string error;
  // Whenever the holder lets go within the wait, the lock is had.
  EXPECT_TRUE(lock.Acquire(path_, "the keyboard", &error, std::chrono::seconds(60))) << error;
  letGo.join();
}

TEST_F(KeyboardLockTest, ReleasedLockNamesNobodyAndCanBeTakenAgain) {
  KeyboardLock first;
  std::string error;
  ASSERT_TRUE(first.Acquire(path_, "the keyboard", &error)) << error;
  // The move has to leave -1 in `first`, or two destructors would release one descriptor.
  KeyboardLock moved = std::move(first);
  EXPECT_FALSE(first.held());
  EXPECT_TRUE(moved.held());
  moved.Release();
  // file_size throws on a missing file, so this also shows that Release empties the file and
  // leaves it in place.
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);
  KeyboardLock again;
  EXPECT_TRUE(again.Acquire(path_, "the keyboard", &error, std::chrono::milliseconds(0)));
}

TEST_F(KeyboardLockTest, SymlinkAsLockFileIsRefused) {
  std::filesystem::create_directories(dir_ + "/sub");
  const std::string target = dir_ + "/victim";
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, path_);
  KeyboardLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(path_, "the keyboard", &error, std::chrono::milliseconds(0)));
  EXPECT_NE(error.find(path_), std::string::npos);
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

TEST_F(KeyboardLockTest, LockFileInAGroupFolderIsTheGroupsOnly) {
  const std::string shared = dir_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0775), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  const mode_t old = umask(022);
  KeyboardLock inShared, inPrivate;
  std::string error;
  EXPECT_TRUE(inShared.Acquire(shared + "/serio-serio0.lock", "the keyboard", &error)) << error;
  EXPECT_TRUE(inPrivate.Acquire(dir_ + "/private.lock", "the keyboard", &error)) << error;
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((shared + "/serio-serio0.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  ASSERT_EQ(stat((dir_ + "/private.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(KeyboardLockTest, FolderOthersMayWriteIsRefused) {
  const std::string open = dir_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
  // mkdir's mode is cut by the umask (0777 becomes 0755 under 022); chmod sets it in full.
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  KeyboardLock lock;
  std::string error;
  EXPECT_FALSE(
      lock.Acquire(open + "/kb.lock", "the keyboard", &error, std::chrono::milliseconds(0)));
  EXPECT_NE(error.find(open), std::string::npos) << error;
  ASSERT_EQ(chmod(open.c_str(), 01777), 0);  // sticky, as /tmp: fine
  EXPECT_TRUE(lock.Acquire(open + "/kb.lock", "the keyboard", &error, std::chrono::milliseconds(0)))
      << error;
}

TEST_F(KeyboardLockTest, WhatIsNotAPlainFileAtTheNameIsRefusedAndNamed) {
  std::filesystem::create_directories(dir_ + "/sub");
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
    const char* said;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0660), 0); }, "a FIFO"},
      {"folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0770), 0); }, "a folder"},
      {"link to a folder",
       [this](const std::string& p) { std::filesystem::create_directory_symlink(dir_, p); },
       "a link"},
      {"dangling link",
       [this](const std::string& p) { std::filesystem::create_symlink(dir_ + "/none", p); },
       "a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(path_);
    KeyboardLock lock;
    std::string error;
    // Refused at once, even with a long wait: nothing at the name is ever a lock.
    EXPECT_FALSE(lock.Acquire(path_, "the keyboard", &error, std::chrono::seconds(60)));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    std::filesystem::remove(path_);
  }
}

// Another process (this test's child) as the user `uid`, in the groups `groups` only, runs
// `body` and exits with what it returns.
int AsUser(uid_t uid, std::vector<gid_t> groups, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(groups.front()) != 0 ||
        setuid(uid) != 0)
      _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(KeyboardLockTest, OnlyMembersCanHoldALockAMemberMade) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two other users";
  // A shared folder as searchable as the old package made it, so that only the lock file's
  // own mode keeps an outsider out.
  constexpr gid_t kGroup = 64780;
  constexpr uid_t kMember = 64781, kOutsider = 64782;
  const std::string shared = dir_ + "/run";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chown(shared.c_str(), 0, kGroup), 0);
  ASSERT_EQ(chmod(shared.c_str(), 03775), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string path = shared + "/serio-serio0.lock";
  EXPECT_EQ(AsUser(kMember, {kGroup},
                   [&] {
                     KeyboardLock lock;
                     std::string error;
                     return lock.Acquire(path, "serio0", &error) ? 0 : 1;
                   }),
            0);
  // flock needs only a descriptor: an outsider who could open the file at all would hold it.
  EXPECT_EQ(AsUser(kOutsider, {kOutsider},
                   [&] {
                     const int fd = open(path.c_str(), O_RDONLY);
                     return fd < 0 && errno == EACCES ? 0 : 1;
                   }),
            0);
  EXPECT_EQ(AsUser(kMember + 10, {kMember + 10, kGroup},
                   [&] {
                     KeyboardLock lock;
                     std::string error;
                     return lock.Acquire(path, "serio0", &error, std::chrono::milliseconds(0)) ? 0
                                                                                               : 1;
                   }),
            0);
}

TEST_F(KeyboardLockTest, ALockFileAnotherUserMadeInAFolderEveryoneMayWriteToIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  // /tmp/kb.json.lock made first by someone else, who then holds it whenever they like.
  const std::string open = dir_ + "/tmp";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 01777), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string path = open + "/kb.json.lock";
  EXPECT_EQ(AsUser(64783, {64783},
                   [&] {
                     const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
                     return fd >= 0 && fchmod(fd, 0666) == 0 ? 0 : 1;
                   }),
            0);
  KeyboardLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(path, "the simulated keyboard", &error, std::chrono::milliseconds(0)));
  EXPECT_EQ(error, "cannot use the lock file " + path +
                       ": another user made it in a folder everyone may write to");
}

TEST_F(KeyboardLockTest, ALockFileRemovedWhileWaitedForIsNotHeldTwice) {
  const pid_t holder = HoldInChild();
  KeyboardLock waiter;
  std::string error;
  bool got = false;
  std::thread wait(
      [&] { got = waiter.Acquire(path_, "the keyboard", &error, std::chrono::seconds(60)); });
  // Handshake: the waiter has the file open (its descriptor shows in /proc) before the holder's
  // file is removed and let go, as a member who made the file may remove it.
  for (bool open = false; !open; std::this_thread::yield()) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (std::filesystem::read_symlink(fd.path(), ec).string() == path_) open = true;
    }
  }
  ASSERT_EQ(unlink(path_.c_str()), 0);
  LetGo(holder);
  wait.join();
  ASSERT_TRUE(got) << error;
  // Whoever comes next meets the waiter's lock on the file the name holds now.
  KeyboardLock next;
  EXPECT_FALSE(next.Acquire(path_, "the keyboard", &error, std::chrono::milliseconds(0)));
  EXPECT_NE(error.find("in use by"), std::string::npos) << error;
}

TEST_F(KeyboardLockTest, AFolderSwappedForALinkNeverLeadsTheLockElsewhere) {
  // The lock folder swapped for a link to another folder and back, as fast as it goes, while
  // locks are taken in it: a check by name and an open by name would meet the link between.
  const std::string folder = dir_ + "/tq780", link = dir_ + "/link";
  const std::string elsewhere = dir_ + "/elsewhere";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), link.c_str()), 0);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  });
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    KeyboardLock lock;
    std::string error;
    if (lock.Acquire(folder + "/serio-serio0.lock", "serio0", &error, std::chrono::milliseconds(0)))
      ++taken;
  }
  done = true;
  swapper.join();
  EXPECT_GT(taken, 0);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(KeyboardLockPaths, FakeSysfsRootsGetLocksOfTheirOwn) {
  const std::string real = PortLockPath("serio0", "/sys");
  EXPECT_EQ(real, RuntimeLockFolder() + "/serio-serio0.lock");
  const std::string a = PortLockPath("serio0", "/tmp/a/sys");
  const std::string b = PortLockPath("serio0", "/tmp/b/sys");
  EXPECT_NE(a, real);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, PortLockPath("serio0", "/tmp/a/sys"));
  EXPECT_EQ(PortLockPath("../x", "/sys").find("/../"), std::string::npos);
  EXPECT_EQ(StateLockPath("/home/u/sim-keyboard.json"), "/home/u/sim-keyboard.json.lock");
}

}  // namespace
}  // namespace tq780
