// A fake kernel side for the raw serio link: a temporary sysfs tree whose drvctl file
// records what is written to it, and a pseudo-terminal standing in for /dev/serio_raw0 with
// the simulated keyboard answering on its other side. For tests and benchmarks.
//
// Each byte the keyboard answers from its thread is stamped where it entered the fake kernel
// (read off the pseudo-terminal) and where its reply left (written back), so that a benchmark
// can tell the wire and the fake's own timer from the pseudo-terminal's hops and from the
// port's own work (LinkSideWait stamps the port's side of the same exchanges).
//
// The keyboard answers in one of two ways:
//  - from a thread of its own (StartThread), optionally after a fixed wire time per byte,
//    as a real keyboard does;
//  - inside the port's own wait (the port is built with this kernel as its SerioWait): the
//    wait lets the keyboard answer what was written so far, then reports whether a reply is
//    there. Nothing then races a timeout: a reply that comes, comes within the wait.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/serio_port.h"
#include "device/sim_keyboard.h"
#include "protocol/frames.h"

namespace tq780 {

using StampClock = std::chrono::steady_clock;

// One byte's passage: `in` where it was taken, `out` where its reply was handed on.
struct ByteStamp {
  StampClock::time_point in, out;
};

// The port's own wait (ppoll on the device, as the port does without a fake kernel), stamped:
// `in` when the port starts waiting for a reply (just after it wrote the byte), `out` when the
// reply is there for it to read. What the port sees is unchanged.
class LinkSideWait : public SerioWait {
 public:
  bool Readable(int fd, std::chrono::nanoseconds timeout) override {
    const auto in = StampClock::now();
    const auto end = in + timeout;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::nanoseconds>(end - StampClock::now());
      if (left.count() <= 0) return false;
      const timespec ts{static_cast<time_t>(left.count() / 1000000000),
                        static_cast<long>(left.count() % 1000000000)};
      pollfd p{fd, POLLIN, 0};
      const int n = ppoll(&p, 1, &ts, nullptr);
      if (n < 0 && errno == EINTR) continue;
      const bool readable = n > 0 && (p.revents & POLLIN);
      // Only a wait on the device is an exchange (the port also waits without one).
      if (readable && fd >= 0) stamps_.push_back({in, StampClock::now()});
      return readable;
    }
  }
  const std::vector<ByteStamp>& stamps() const { return stamps_; }

 private:
  std::vector<ByteStamp> stamps_;
};

class FakeSerioKernel : public SerioWait {
 public:
  // Builds the tree under `root` (removed again by the destructor).
  explicit FakeSerioKernel(std::filesystem::path root) : root_(std::move(root)) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    fs::create_directories(root_ / "sys/bus/serio/devices/serio0/misc/serio_raw0");
    fs::create_directories(root_ / "sys/bus/serio/drivers/serio_raw");
    fs::create_directories(root_ / "dev");
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/drvctl").close();
    Bind("atkbd");

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave = ptsname(master_);
    // Raw mode, so bytes pass the terminal line discipline unchanged.
    slave_ = open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The node as the kernel names it in the uevent, through the folder of the real pty, so
    // that it is opened as the character device it is and not through a link.
    const std::string pts = slave.substr(slave.rfind('/') + 1);
    fs::create_directory_symlink(fs::path(slave).parent_path(), root_ / "dev/pts");
    struct stat st {};
    fstat(slave_, &st);
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/misc/serio_raw0/uevent")
        << "MAJOR=" << major(st.st_rdev) << "\nMINOR=" << minor(st.st_rdev) << "\nDEVNAME=pts/"
        << pts << "\n";
    paths_.sysfs = (root_ / "sys").string();
    paths_.dev = (root_ / "dev").string();
    ok_ = true;
  }

  ~FakeSerioKernel() override {
    StopThread();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    std::filesystem::remove_all(root_);
  }

  FakeSerioKernel(const FakeSerioKernel&) = delete;
  FakeSerioKernel& operator=(const FakeSerioKernel&) = delete;

  bool ok() const { return ok_; }
  const SerioPaths& paths() const { return paths_; }
  const std::filesystem::path& root() const { return root_; }

  // A new simulated keyboard with these faults (TQ780_SIM_FAULTS syntax) on the far side.
  void SetKeyboard(const std::string& faults = "") {
    std::string error;
    std::lock_guard<std::mutex> lock(mutex_);
    keyboard_ = std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "",
                                                   *sim::ParseFaults(faults, &error));
  }

  // The keyboard answers from a thread of its own, each reply `wire` after the byte came.
  void StartThread(std::chrono::nanoseconds wire = {}) {
    if (!keyboard_) SetKeyboard();
    running_ = true;
    thread_ = std::thread([this, wire] {
      if (wire.count() > 0) {
        // The wire time is the measure of a benchmark: sleep to the microsecond, and wake
        // as an interrupt would, ahead of the busy machine's other work (where allowed).
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        sched_param realtime{};
        realtime.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime);
      }
      while (running_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        std::uint8_t b;
        if (read(master_, &b, 1) != 1) continue;
        ByteStamp stamp{StampClock::now(), {}};
        if (wire.count() > 0) {
          timespec until{};
          clock_gettime(CLOCK_MONOTONIC, &until);
          const long ns = until.tv_nsec + static_cast<long>(wire.count());
          until.tv_sec += ns / 1000000000L;
          until.tv_nsec = ns % 1000000000L;
          while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
          }
        }
        Answer(b);
        stamp.out = StampClock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        stamps_.push_back(stamp);
      }
    });
  }

  // Stops the thread; what was written and not yet read is answered here, so received()
  // holds every byte the port sent.
  void StopThread() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    Readable(-1, {});
  }

  // SerioWait: the keyboard answers every byte written so far, then the reply is there or
  // the wait's time has passed. A pseudo-terminal hands bytes over at once to a reader that
  // looks, so no byte is in flight when this looks.
  bool Readable(int fd, std::chrono::nanoseconds) override {
    std::uint8_t b;
    while (read(master_, &b, 1) == 1) Answer(b);
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

  // The uevent names `devname` as the raw node (under the tree's dev folder), with no device
  // number to check it against: a node that is missing, a link, or not a device.
  void NameNode(const std::string& devname) {
    std::ofstream(root_ / "sys/bus/serio/devices/serio0/misc/serio_raw0/uevent")
        << "DEVNAME=" << devname << "\n";
  }

  // Writes `bytes` as the keyboard's own (a self-test code, a keystroke).
  void Send(const Bytes& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

  // The driver the port is bound to, as its sysfs `driver` link shows it ("": none). The
  // fake kernel does not follow what is written to drvctl.
  void Bind(const std::string& driver) {
    const std::filesystem::path link = root_ / "sys/bus/serio/devices/serio0/driver";
    std::filesystem::remove(link);
    if (driver.empty()) return;
    std::filesystem::create_directories(root_ / "sys/bus/serio/drivers" / driver);
    std::filesystem::create_directory_symlink("../../drivers/" + driver, link);
  }

  std::string DriverControl() const {
    std::ifstream in(root_ / "sys/bus/serio/devices/serio0/drvctl");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Bytes received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // The stamps of the bytes answered from the thread, in order.
  std::vector<ByteStamp> stamps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stamps_;
  }
  sim::SimKeyboard& keyboard() { return *keyboard_; }

 private:
  void Answer(std::uint8_t b) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!keyboard_) return;
    received_.push_back(b);
    const std::vector<std::uint8_t> reply = keyboard_->Receive(b);
    if (!reply.empty()) (void)!write(master_, reply.data(), reply.size());
  }

  std::filesystem::path root_;
  SerioPaths paths_;
  bool ok_ = false;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<sim::SimKeyboard> keyboard_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  Bytes received_;
  std::vector<ByteStamp> stamps_;
};

}  // namespace tq780
