// A program that dies holding the serio port (a real child process, ended by a signal): its
// watcher gives the port back. The test is the subreaper of the orphaned watcher, so it waits
// for the watcher's end instead of for a time.
#include "device/port_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/fake_kernel_fixture.h"
#include "device/keyboard_lock.h"
#include "device/serio_port.h"
#include "keyboard/port_borrow.h"
#include "protocol/byte_link.h"

namespace tq780 {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

std::vector<std::string> OpenFiles(pid_t pid) {
  std::vector<std::string> out;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') out.push_back(LinkTarget(folder + "/" + e->d_name));
    }
    closedir(d);
  }
  return out;
}

pid_t SessionOf(pid_t pid) { return getsid(pid); }

// The children of `pid` (its watcher).
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> out;
  for (pid_t child; in >> child;) out.push_back(child);
  return out;
}

// In the holder: a child that keeps the lock's open file (so the lock stays held after the
// holder dies) and nothing else, as a program that took the keyboard next would.
pid_t KeepLock(const std::string& lockPath) {
  const pid_t keeper = fork();
  if (keeper != 0) return keeper;
  for (int fd = 0; fd < 1024; ++fd) {
    if (LinkTarget("/proc/self/fd/" + std::to_string(fd)) != lockPath) close(fd);
  }
  for (;;) pause();
}

class PortWatcherTest : public FakeKernel {
 protected:
  void SetUp() override {
    FakeKernel::SetUp();
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }

  // A child that borrows the port and sends to a keyboard that never answers (in the middle
  // of its retries) until it is ended. Returns once the port is borrowed.
  pid_t StartHolder(bool keepLock, pid_t* keeper) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      const int err = open((root_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      SerioPort port("serio0", paths_);
      ByteLink link(port);
      keyboard::PortBorrow borrow(port);
      const pid_t kept = keepLock ? KeepLock(PortLockPath("serio0", paths_.sysfs)) : 0;
      (void)!write(ready[1], &kept, sizeof kept);  // the port is borrowed
      for (;;) link.SendWithStatus(0xF1);
    }
    close(ready[1]);
    pid_t kept = 0;
    const bool borrowed = read(ready[0], &kept, sizeof kept) == sizeof kept;
    close(ready[0]);
    *keeper = kept;
    return borrowed ? child : -1;
  }

  // Waits for the orphaned watcher to end (every other descendant is waited for by name).
  bool WatcherEnded() {
    int status = 0;
    return waitpid(-1, &status, 0) > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// The kernel binds serio_raw when the holder asks (the fake follows no drvctl write: the test
// binds in its place), then the holder dies. What the watcher finds decides what it does.
TEST_F(PortWatcherTest, HolderThatDiesHasItsPortGivenBack) {
  const struct Case {
    const char* name;
    int signal;
    const char* boundAtDeath;  // the driver when the holder dies
    bool lockKept;             // another program holds the keyboard by then
    const char* written;       // everything written to drvctl
    bool stranded;             // atkbd cannot take it: the mark and the message
  } cases[] = {
      {"killed", SIGKILL, "serio_raw", false, "serio_rawatkbd", false},
      {"terminated without the policy", SIGTERM, "serio_raw", false, "serio_rawatkbd", false},
      {"crashed", SIGABRT, "serio_raw", false, "serio_rawatkbd", false},
      {"given back already", SIGKILL, "atkbd", false, "serio_raw", false},
      {"taken by another driver", SIGKILL, "psmouse", false, "serio_raw", false},
      {"the keyboard taken by the next program", SIGKILL, "serio_raw", true, "serio_raw", false},
      {"atkbd cannot take it", SIGKILL, "", false, "serio_rawatkbdatkbd", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();
    fs::remove(PortLockPath("serio0", paths_.sysfs)
                   .substr(0, PortLockPath("serio0", paths_.sysfs).size() - 5) +
               ".driverless");
    Bind("atkbd");
    pid_t keeper = 0;
    const pid_t holder = StartHolder(c.lockKept, &keeper);
    ASSERT_GT(holder, 0);
    ASSERT_EQ(DriverControl(), "serio_raw");
    Bind(c.boundAtDeath);
    if (c.signal == SIGKILL && !c.lockKept && c.boundAtDeath == std::string("serio_raw")) {
      // The watcher runs on its own: its own session, none of the lock's or the device's
      // descriptors.
      const std::vector<pid_t> watchers = ChildrenOf(holder);
      ASSERT_EQ(watchers.size(), 1u);
      EXPECT_NE(SessionOf(watchers[0]), SessionOf(holder));
      const std::string lock = PortLockPath("serio0", paths_.sysfs);
      for (const std::string& file : OpenFiles(watchers[0])) {
        EXPECT_NE(file, lock);
        EXPECT_EQ(file.find("/dev/pts/"), std::string::npos) << file;
      }
    }
    ASSERT_EQ(kill(holder, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_TRUE(WatcherEnded());
    if (keeper > 0) {
      kill(keeper, SIGKILL);
      waitpid(keeper, nullptr, 0);
    }
    EXPECT_EQ(DriverControl(), c.written);
    const std::string said = ReadAll(root_ / "stderr.txt");
    if (c.stranded) {
      EXPECT_NE(said.find("serio0 is left without a driver"), std::string::npos) << said;
      EXPECT_NE(said.find("echo -n atkbd > " + paths_.sysfs + "/bus/serio/devices/serio0/drvctl"),
                std::string::npos)
          << said;
      // The next program takes the driverless port as the keyboard's.
      std::string error;
      EXPECT_TRUE(SerioPort("serio0", paths_).Probe(&error)) << error;
    } else {
      EXPECT_EQ(said.find("left without a driver"), std::string::npos) << said;
    }
  }
}

// A normal give-back sends the watcher away: nothing more is written, and no process is left.
TEST_F(PortWatcherTest, NormalGiveBackSendsTheWatcherAway) {
  auto port = Port();
  std::string error;
  ASSERT_TRUE(port->Open(&error)) << error;
  EXPECT_EQ(ChildrenOf(getpid()).size(), 1u);  // its watcher
  port->Close();
  EXPECT_EQ(DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace tq780
