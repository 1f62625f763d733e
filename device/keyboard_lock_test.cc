/*
 * Checks KeyboardLock against real lock files in a temporary folder made for each test, with a
 * forked child as the rival process where two must compete. HoldInChild returns once the child has
 * reported its attempt, and LetGo then wakes that child, reaps it and checks how it ended, so the
 * two calls belong in pairs. The other tests look at the lock file after a release, its mode, and
 * the files and folders Acquire turns down. The path test at the end takes no lock.
 */
#include "device/keyboard_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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

TEST_F(KeyboardLockTest, LockFileInAGroupFolderIsTheGroupsToWrite) {
  const std::string shared = dir_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0775), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  // Under this umask a file created with 0664 comes out as 0664 & ~022 = 0644, so the group's
  // write bit checked below cannot come from the creation mode alone.
  const mode_t old = umask(022);
  KeyboardLock inShared, inPrivate;
  std::string error;
  EXPECT_TRUE(inShared.Acquire(shared + "/serio-serio0.lock", "the keyboard", &error)) << error;
  EXPECT_TRUE(inPrivate.Acquire(dir_ + "/private.lock", "the keyboard", &error)) << error;
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((shared + "/serio-serio0.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(stat((dir_ + "/private.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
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
