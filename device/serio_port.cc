#include "device/serio_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "device/guides.h"
#include "device/port_release.h"
#include "device/typematic.h"

namespace tq780 {
namespace {

using Clock = std::chrono::steady_clock;

std::string JoinGroup() {
  return ": borrowing the keyboard port needs membership of the group tq780 (see " +
         GuidePath("real-keyboard.md") + ")";
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Entries of `dir` whose names start with `prefix`.
std::vector<std::string> Entries(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) out.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  return out;
}

// Blocks in ppoll, so that a wait costs no CPU and a reply is taken the moment it comes.
class PollWait : public SerioWait {
 public:
  bool Readable(int fd, std::chrono::nanoseconds timeout) override {
    const auto end = Clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
      if (left.count() <= 0) return false;
      const timespec ts{static_cast<time_t>(left.count() / 1000000000),
                        static_cast<long>(left.count() % 1000000000)};
      pollfd p{fd, POLLIN, 0};
      const int n = ::ppoll(&p, 1, &ts, nullptr);
      if (n >= 0 || errno != EINTR) return n > 0 && (p.revents & POLLIN);
    }
  }
};

PollWait g_pollWait;

}  // namespace

SerioPaths SerioPathsFromEnv() {
  SerioPaths paths;
  if (const char* p = std::getenv("TQ780_SYSFS"); p && *p) paths.sysfs = p;
  if (const char* p = std::getenv("TQ780_DEV"); p && *p) paths.dev = p;
  return paths;
}

std::chrono::nanoseconds SerioReadCostFromEnv() {
  // A slower read lengthens every wait alike, for a machine that cannot answer in time.
  if (const char* v = std::getenv("TQ780_SERIO_READ_NS"); v && *v) {
    char* end = nullptr;
    const long ns = std::strtol(v, &end, 10);
    if (*end == '\0' && ns >= SerioPort::kStatusReadCost.count() && ns <= 100000)
      return std::chrono::nanoseconds(ns);
  }
  return SerioPort::kStatusReadCost;
}

SerioPort::SerioPort(std::string name, SerioPaths paths, std::chrono::nanoseconds readCost,
                     SerioWait* wait)
    : name_(std::move(name)),
      paths_(std::move(paths)),
      readCost_(readCost),
      wait_(wait ? wait : &g_pollWait) {}

SerioPort::~SerioPort() { Close(); }

void SerioPort::SetWait(SerioWait* wait) { wait_ = wait ? wait : &g_pollWait; }

std::string SerioPort::DriverControl() const {
  return paths_.sysfs + "/bus/serio/devices/" + name_ + "/drvctl";
}

bool SerioPort::BindDriver(const std::string& driver, std::string* error) const {
  const std::string control = DriverControl();
  const int fd = ::open(control.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (::write(fd, driver.data(), driver.size()) != static_cast<ssize_t>(driver.size()))
      err = errno;
    ::close(fd);
  }
  if (err == 0) return true;
  if (error) {
    if (err == EACCES || err == EPERM) {
      *error = "permission denied writing " + control + JoinGroup();
    } else if (err == EBUSY) {
      *error = "port busy: " + name_ + " is held by another program (" + control + ")";
    } else {
      *error =
          "cannot bind " + driver + " to " + name_ + " (" + control + "): " + std::strerror(err);
    }
  }
  return false;
}

std::string SerioPort::BoundDriver() const {
  const std::string link = paths_.sysfs + "/bus/serio/devices/" + name_ + "/driver";
  char target[4096];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return "";
  const std::string path(target, static_cast<std::size_t>(n));
  return path.substr(path.rfind('/') + 1);
}

bool SerioPort::CheckPort(std::string* driver, std::string* error) const {
  const std::string port = paths_.sysfs + "/bus/serio/devices/" + name_;
  if (!Exists(port)) {
    if (error)
      *error = "no such port: " + port + " does not exist (the ports are listed in " +
               paths_.sysfs + "/bus/serio/devices)";
    return false;
  }
  // Only a keyboard's port is taken: giving a touchpad's port to the keyboard driver, or
  // sending it keyboard commands, would leave the PC without its pointer.
  *driver = BoundDriver();
  if (*driver != "atkbd" && *driver != "serio_raw") {
    if (error)
      *error = name_ + " is driven by " + (driver->empty() ? "no driver" : *driver) +
               ", not by the keyboard driver atkbd (or serio_raw): not a keyboard port, left alone";
    return false;
  }
  if (!Exists(paths_.sysfs + "/bus/serio/drivers/serio_raw")) {
    if (error) *error = "the serio_raw driver is not loaded: run 'modprobe serio_raw' as root";
    return false;
  }
  return true;
}

bool SerioPort::Probe(std::string* error) const {
  std::string driver;
  if (!CheckPort(&driver, error)) return false;
  if (driver != "serio_raw" && ::access(DriverControl().c_str(), W_OK) != 0) {
    if (error) *error = "permission denied writing " + DriverControl() + JoinGroup();
    return false;
  }
  return true;
}

std::string SerioPort::FindNode() const {
  const std::string misc = paths_.sysfs + "/bus/serio/devices/" + name_ + "/misc";
  for (const std::string& e : Entries(misc, "serio_raw")) return paths_.dev + "/" + e;
  const auto nodes = Entries(paths_.dev, "serio_raw");
  if (nodes.size() == 1) return paths_.dev + "/" + nodes.front();
  return "";
}

bool SerioPort::Open(std::string* error) {
  if (fd_ >= 0) return true;
  std::string driver;
  if (!CheckPort(&driver, error)) return false;
  if (driver != "serio_raw") {
    repeat_ = ReadRepeat(paths_, name_);
    if (!BindDriver("serio_raw", error)) return false;
    owner_ = driver;
    RememberBorrowedPort(DriverControl(), owner_);
  }

  // udev creates the device node a moment after the driver is bound.
  std::string node;
  int err = ENOENT;
  for (int i = 0; i < 100 && fd_ < 0; ++i) {
    node = FindNode();
    if (!node.empty()) {
      fd_ = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      err = fd_ < 0 ? errno : 0;
      if (fd_ < 0 && err != ENOENT) break;
    }
    if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (fd_ < 0) {
    if (error) {
      if (node.empty()) {
        *error =
            "serio_raw is bound to " + name_ + " but no " + paths_.dev + "/serio_rawN appeared";
      } else if (err == EACCES || err == EPERM) {
        *error = "permission denied opening " + node + JoinGroup();
      } else if (err == EBUSY) {
        *error = "port busy: " + node + " is open in another program";
      } else {
        *error = "cannot open " + node + ": " + std::strerror(err);
      }
    }
    GiveBack();
    return false;
  }
  input_.clear();
  next_ = lastPoll_ = Clock::now();
  return true;
}

void SerioPort::GiveBack() {
  if (owner_.empty()) {  // left on serio_raw: nobody resets the keyboard's rate
    repeat_.reset();
    return;
  }
  BindDriver(owner_, nullptr);
  ForgetBorrowedPort();
  owner_.clear();
  if (repeat_) {
    typematicError_.clear();
    ApplyRepeat(paths_, name_, *repeat_, &typematicError_);
  }
  repeat_.reset();
}

void SerioPort::KeepTypematic(std::uint8_t parameter) {
  repeat_ = TypematicFromParameter(parameter);
}

void SerioPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  GiveBack();
}

void SerioPort::Poll() {
  if (fd_ < 0) return;
  std::uint8_t buf[64];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;
    input_.insert(input_.end(), buf, buf + n);
    if (n < static_cast<ssize_t>(sizeof buf)) break;  // all there was
  }
  // Bytes that arrive while nobody holds the port off would have gone to the system's
  // keyboard handler: they are not a reply.
  if (!held_) {
    if (!input_.empty()) dataRegister_ = input_.back();
    input_.clear();
  }
}

void SerioPort::Pace() {
  auto now = Clock::now();
  while (now < next_) now = Clock::now();
  // Behind time (a read of the device took long): catch up without waiting, but never bank
  // more than a moment, so a wait never gets shorter than its count of reads.
  next_ = std::max(next_, now - std::chrono::microseconds(20)) + readCost_;
}

std::uint8_t SerioPort::ReadStatus() {
  Pace();
  // The first look after a write finds nothing waiting, since HoldInterrupts took what was
  // there, even when this process was held up and the reply is in already: it is the reply.
  if (justSent_) {
    justSent_ = false;
    return 0;
  }
  const auto now = Clock::now();
  if (now - lastPoll_ >= std::chrono::microseconds(2)) {
    lastPoll_ = now;
    Poll();
  }
  return input_.empty() ? 0 : kStatusOutputFull;
}

bool SerioPort::WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) {
  // The kernel takes our bytes at once (bit 1 never sets). Bytes are fetched only when the
  // link waits for one: a byte that comes while it waits for an empty buffer right after
  // writing is the reply, not a stale byte (those went to the handler when the exchange began).
  const bool fetch = (mask & want & kStatusOutputFull) != 0;
  justSent_ = false;  // this is the first look after the write
  const auto reached = [&] { return ((input_.empty() ? 0 : kStatusOutputFull) & mask) == want; };
  if (reached()) return true;
  // Blocks for the time the reads stand for instead of making them.
  const auto end = Clock::now() + readCost_ * reads;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
    const bool readable = left.count() > 0 && wait_->Readable(fetch ? fd_ : -1, left);
    if (fetch) Poll();
    if (reached()) return true;
    if (!readable) return false;
  }
}

void SerioPort::WriteData(std::uint8_t b) {
  if (fd_ < 0) return;
  for (int tries = 0; tries < 100; ++tries) {
    if (::write(fd_, &b, 1) == 1) {
      justSent_ = held_;
      return;
    }
    if (errno != EAGAIN && errno != EINTR) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

std::uint8_t SerioPort::ReadData() {
  if (!input_.empty()) {
    dataRegister_ = input_.front();
    input_.pop_front();
  }
  return dataRegister_;
}

void SerioPort::HoldInterrupts() {
  // What came in since the last exchange (a self-test code after a reset) went to the
  // system's keyboard handler, not to the exchange about to start.
  held_ = false;
  Poll();
  held_ = true;
}

void SerioPort::ReleaseInterrupts() {
  held_ = false;
  Poll();
}

}  // namespace tq780
