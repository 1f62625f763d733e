#include "device/serio_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "device/guides.h"
#include "device/keyboard_lock.h"
#include "device/operator_notes.h"
#include "device/port_release.h"
#include "device/port_watcher.h"
#include "device/root_trust.h"
#include "device/typematic.h"

namespace tq780 {
namespace {

using Clock = std::chrono::steady_clock;

bool ProcessHasGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
  if (count > 0 && ::getgroups(count, groups.data()) == count) {
    for (gid_t g : groups) {
      if (g == gid) return true;
    }
  }
  return false;
}

// How to become a member of the group tq780, or that one already is in the group database
// but this login session began before, so its processes do not have the group yet.
std::string JoinGroup() {
  const passwd* user = ::getpwuid(::geteuid());
  const std::string name = user && user->pw_name ? user->pw_name : "USER";
  const group* tq780 = ::getgrnam("tq780");
  bool listed = false;
  if (tq780) {
    listed = user && user->pw_gid == tq780->gr_gid;
    for (char** member = tq780->gr_mem; member && *member && !listed; ++member)
      listed = name == *member;
  }
  const std::string guide = " (see " + GuidePath("real-keyboard.md") + ")";
  if (tq780 && ProcessHasGroup(tq780->gr_gid)) {
    return ": this program has the group tq780, which the file does not let in: its owner or mode "
           "is not what the package's udev rule gives it" +
           guide;
  }
  if (listed) {
    return ": " + name +
           " is in the group tq780, but this session began before that: log out and in again "
           "(or run 'newgrp tq780') so that its programs have the group" +
           guide;
  }
  return ": borrowing the keyboard port needs membership of the group tq780: run 'sudo adduser " +
         name + " tq780', then log out and in again" + guide;
}

// How long udev may take to make the raw node usable after serio_raw was bound: devtmpfs
// makes it root's at once, and the rule gives it to the group a moment later.
constexpr int kNodeTries = 100;
constexpr std::chrono::milliseconds kNodeRetry{10};

// The longest a keyboard takes to answer a byte: a reply still due when the port goes back
// would reach atkbd's identity command instead.
constexpr std::chrono::milliseconds kReplyDue{50};

// The kernel's misc devices, serio_raw's among them.
constexpr unsigned kMiscMajor = 10;

std::string ReadLine(const std::string& path) {
  // O_NONBLOCK: a FIFO left at a mark's name must not hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return "";
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  std::string line(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
  return line;
}

// A node name from the kernel's uevent: a plain relative path under the device folder.
bool GoodNodeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) return false;
  for (char ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '/')
      return false;
  }
  return true;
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

}  // namespace

SerioPaths SerioPathsFromEnv() {
  SerioPaths paths;
  const struct {
    const char* variable;
    std::string* path;
  } trees[] = {{"TQ780_SYSFS", &paths.sysfs}, {"TQ780_DEV", &paths.dev}};
  for (const auto& t : trees) {
    const char* p = std::getenv(t.variable);
    if (!p || !*p) continue;
    *t.path = p;
    // Root led by a user's environment (su without -, sudo -E) must not open what the user
    // arranged: a tree of theirs could name any device.
    std::string why;
    if (::geteuid() == 0 && paths.refused.empty() && !OwnedByRootAllTheWay(p, t.path, &why))
      paths.refused = std::string(t.variable) + "=" + p + " is not used as root: " + why;
  }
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
      poll_(std::make_unique<PollWait>()),
      wait_(wait ? wait : poll_.get()),
      watcher_(std::make_unique<PortWatcher>()) {}

SerioPort::~SerioPort() { Close(); }

void SerioPort::SetWait(SerioWait* wait) { wait_ = wait ? wait : poll_.get(); }

std::string SerioPort::DriverControl() const {
  return paths_.sysfs + "/bus/serio/devices/" + name_ + "/drvctl";
}

bool SerioPort::BindDriver(const std::string& driver, std::string* error) const {
  const std::string control = DriverControl();
  // A link in the trees the environment names must not make root write somewhere else.
  const int fd = ::open(control.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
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
    } else if (driver == "serio_raw" && (err == ENODEV || err == EINVAL)) {
      *error = NotRawKind();
    } else {
      *error =
          "cannot bind " + driver + " to " + name_ + " (" + control + "): " + std::strerror(err);
    }
  }
  return false;
}

std::string SerioPort::NotRawKind() const {
  const std::string kind = ReadLine(paths_.sysfs + "/bus/serio/devices/" + name_ + "/description");
  return "serio_raw does not drive this kind of port: " + name_ +
         (kind.empty() ? "" : " (" + kind + ")") + " cannot be borrowed";
}

bool SerioPort::TranslatesToSet1() const {
  return ReadLine(paths_.sysfs + "/bus/serio/devices/" + name_ + "/description") ==
         "i8042 KBD port";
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
  // A port this suite left without a driver (atkbd could not take the keyboard back) is still
  // the keyboard's: it is taken and given to atkbd.
  if (driver->empty() && !ReadLine(DriverlessMark()).empty()) *driver = ReadLine(DriverlessMark());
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

std::string SerioPort::FindNode(dev_t* number) const {
  *number = 0;
  const std::string misc = paths_.sysfs + "/bus/serio/devices/" + name_ + "/misc";
  for (const std::string& e : Entries(misc, "serio_raw")) {
    // The kernel names the node and its number in the uevent, as udev reads them.
    std::string name = e;
    unsigned major = 0, minor = 0;
    bool haveMajor = false, haveMinor = false;
    const int fd = ::open((misc + "/" + e + "/uevent").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buf[1024];
      const ssize_t n = ::read(fd, buf, sizeof buf - 1);
      ::close(fd);
      std::string text(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
      std::size_t pos = 0;
      while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        if (line.rfind("DEVNAME=", 0) == 0 && GoodNodeName(line.substr(8))) name = line.substr(8);
        if (line.rfind("MAJOR=", 0) == 0)
          haveMajor = std::sscanf(line.c_str() + 6, "%u", &major) == 1;
        if (line.rfind("MINOR=", 0) == 0)
          haveMinor = std::sscanf(line.c_str() + 6, "%u", &minor) == 1;
        pos = end + 1;
      }
    }
    if (haveMajor && haveMinor) *number = makedev(major, minor);
    return paths_.dev + "/" + name;
  }
  const auto nodes = Entries(paths_.dev, "serio_raw");
  if (nodes.size() == 1) return paths_.dev + "/" + nodes.front();
  return "";
}

bool SerioPort::Open(std::string* error) {
  if (fd_ >= 0) return true;
  std::string ignored;
  if (!error) error = &ignored;
  // One program at a time on a port: a second one's bytes would break the first's packets.
  if (!lock_.Acquire(PortLockPath(name_, paths_.sysfs), name_, error)) return false;
  std::string driver;
  if (!CheckPort(&driver, error)) {
    lock_.Release();
    return false;
  }
  // Watched from before the bind: a program killed at any point after it leaves no dead
  // keyboard behind.
  StartWatcher(driver != "serio_raw" ? driver : "atkbd");
  if (driver != "serio_raw") {
    repeatUnread_.clear();
    repeat_ = ReadRepeat(paths_, name_, &repeatUnread_);
    if (!BindDriver("serio_raw", error)) {
      watcher_->Dismiss();
      lock_.Release();
      return false;
    }
    owner_ = driver;
  } else {
    // Nobody holds the port, so a program that was killed left it on serio_raw: the keyboard
    // types nothing until it goes back to atkbd, which it does after this transfer.
    TellOperator(name_ +
                 " was left on serio_raw, as a program killed while it held the port leaves it; "
                 "it goes back to atkbd after this transfer");
    owner_ = "atkbd";
  }

  std::string node;
  int err = ENOENT;
  for (int i = 0; i < kNodeTries && fd_ < 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(kNodeRetry);
    dev_t number = 0;
    node = FindNode(&number);
    if (node.empty()) continue;
    fd_ = OpenNode(node, number, &err);
    // Not there yet, or still root's: udev is not done with it.
    if (fd_ < 0 && err != ENOENT && err != EACCES && err != EPERM) break;
  }
  if (fd_ < 0) {
    if (node.empty()) {
      *error = BoundDriver() != "serio_raw" ? NotRawKind()
                                            : "serio_raw is bound to " + name_ + " but no " +
                                                  paths_.dev + "/serio_rawN appeared";
    } else if (err == EACCES || err == EPERM) {
      *error = "permission denied opening " + node + JoinGroup();
    } else if (err == EBUSY) {
      *error = "port busy: " + node + " is open in another program";
    } else if (err == ELOOP || err == ENODEV) {
      *error = node + " is not the kernel's serio_raw device (a link or another file): not opened";
    } else if (err == ENOENT) {
      *error = "serio_raw is bound to " + name_ + " but " + node + " did not appear";
    } else {
      *error = "cannot open " + node + ": " + std::strerror(err);
    }
    GiveBack();
    lock_.Release();
    return false;
  }
  replyDue_ = false;
  input_.clear();
  next_ = lastPoll_ = Clock::now();
  return true;
}

int SerioPort::OpenNode(const std::string& node, dev_t number, int* err) const {
  // Not through a link, and only the kernel's own device: the environment may name the folder.
  const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  // On the kernel's own tree the node is serio_raw's misc device and no other.
  const bool kernels = paths_.sysfs == "/sys";
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || (number != 0 && st.st_rdev != number) ||
      (kernels && (number == 0 || major(st.st_rdev) != kMiscMajor))) {
    ::close(fd);
    *err = ENODEV;
    return -1;
  }
  *err = 0;
  return fd;
}

std::string SerioPort::DriverlessMark() const {
  std::string path = PortLockPath(name_, paths_.sysfs);
  return path.substr(0, path.size() - 5) + ".driverless";  // beside the lock, for every program
}

void SerioPort::GiveBack() {
  if (owner_.empty()) return;
  // Once more when atkbd could not take the keyboard (a stray byte met its probe), and no more:
  // a healthy keyboard hears atkbd's probe once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    BindDriver(owner_, nullptr);
    if (BoundDriver() == owner_) break;
  }
  const std::string mark = DriverlessMark();
  if (BoundDriver().empty()) {
    // The next run of any program of the suite may take the port again.
    const int fd = OpenMark(mark.c_str());
    if (fd >= 0) {
      (void)!::write(fd, owner_.data(), owner_.size());
      ::close(fd);
    }
    std::fputs(StrandedText(owner_).c_str(), stderr);
  } else if (::unlink(mark.c_str()) != 0 && errno == EPERM) {
    // Another member's mark in the sticky folder: emptied, it no longer says anything.
    const int fd = ::open(mark.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) ::close(fd);
  }
  owner_.clear();
  watcher_->Dismiss();  // only now: a program killed during the give-back is still covered
  if (repeat_) {
    typematicError_.clear();
    ApplyRepeat(paths_, name_, *repeat_, &typematicError_);
  }
  // The keyboard driver set its own rate when it took the port back: the operator's is lost.
  const std::string& lost = repeat_ ? typematicError_ : repeatUnread_;
  if (!lost.empty()) {
    TellOperator(name_ + ": the keyboard's repeat rate is left at the kernel's default: " + lost +
                 " (reading and setting it needs membership of the group input)");
  }
  repeat_.reset();
  repeatUnread_.clear();
}

std::string SerioPort::StrandedText(const std::string& driver) const {
  return std::string(program_invocation_short_name) + ": " + name_ +
         " is left without a driver: " + driver +
         " could not take the keyboard back, so it types nothing. Replug the keyboard, or run "
         "(as a member of tq780 or root): echo -n " +
         driver + " > " + DriverControl() + "\n";
}

void SerioPort::StartWatcher(const std::string& driver) {
  auto release = std::make_unique<PortRelease>();
  if (PreparePortRelease(DriverControl(), PortLockPath(name_, paths_.sysfs), DriverlessMark(),
                         driver, StrandedText(driver), release.get())) {
    watcher_->Start(*release);
  }
}

void SerioPort::KeepTypematic(std::uint8_t parameter) {
  repeat_ = TypematicFromParameter(parameter);
}

void SerioPort::Close() {
  if (fd_ < 0) return;
  WaitOutReply();
  ::close(fd_);
  fd_ = -1;
  GiveBack();
  lock_.Release();
}

void SerioPort::WaitOutReply() {
  const auto end = Clock::now() + kReplyDue;
  while (replyDue_) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    const timespec ts{0, static_cast<long>(left.count())};
    pollfd p{fd_, POLLIN, 0};
    if (::ppoll(&p, 1, &ts, nullptr) == 0) break;
    std::uint8_t buf[64];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) replyDue_ = false;
    for (ssize_t i = 0; i < n && passedOn_; ++i) passedOn_(buf[i]);
  }
  replyDue_ = false;
}

void SerioPort::Poll() {
  if (fd_ < 0) return;
  std::uint8_t buf[64];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;
    SetReplyDue(false);
    input_.insert(input_.end(), buf, buf + n);
    if (n < static_cast<ssize_t>(sizeof buf)) break;  // all there was
  }
  // Bytes that arrive while nobody holds the port off would have gone to the system's
  // keyboard handler: they are not a reply.
  if (!held_) {
    if (!input_.empty()) dataRegister_ = input_.back();
    if (passedOn_) {
      for (const std::uint8_t b : input_) passedOn_(b);
    }
    input_.clear();
  }
}

std::vector<std::uint8_t> SerioPort::TakeKeystrokes() {
  std::vector<std::uint8_t> bytes(input_.begin(), input_.end());
  input_.clear();
  std::uint8_t buf[64];
  ssize_t n;
  while (fd_ >= 0 && (n = ::read(fd_, buf, sizeof buf)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  if (passedOn_) {
    for (const std::uint8_t b : bytes) passedOn_(b);
  }
  return bytes;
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
      SetReplyDue(true);
      justSent_ = held_;
      return;
    }
    if (errno != EAGAIN && errno != EINTR) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void SerioPort::SetReplyDue(bool due) { replyDue_ = due; }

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
