/*
 * Converts a typematic parameter byte to milliseconds, and reads or sets a keyboard's repeat times
 * through the Linux input event interface. Reading and setting both go from the port's sysfs entry
 * to an event name, then to its device node, and finish with one ioctl. Reading looks once, while
 * setting polls, first for the sysfs entry and then for the node.
 */
#include "device/typematic.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tq780 {
namespace {

// The first entry of `dir` whose name starts with `prefix`, or "".
std::string FirstEntry(const std::string& dir, const char* prefix) {
  std::string found;
  // A folder that cannot be opened gives the same empty result as one without a match, so callers
  // can poll before it exists.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0) {
        found = e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

// The eventN of the port's input device; it appears a moment after the driver is bound.
std::string FindEventDevice(const SerioPaths& paths, const std::string& port, int tries) {
  const std::string inputs = paths.sysfs + "/bus/serio/devices/" + port + "/input";
  // One try never sleeps; 100 tries pause 99 times, about a second in all.
  for (int i = 0; i < tries; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string input = FirstEntry(inputs, "input");
    const std::string event = input.empty() ? "" : FirstEntry(inputs + "/" + input, "event");
    if (!event.empty()) return event;
  }
  return "";
}

}  // namespace

TypematicMs TypematicFromParameter(std::uint8_t parameter) {
  // For 0x2B, A is 3, B is 1 and the delay bits hold 1: delay 500 ms, period 11 * 2 * 1000 / 240 =
  // 91 ms. Bit 7 is ignored.
  const int a = parameter & 0x07;
  const int b = (parameter >> 3) & 0x03;
  // Rounded down: the driver takes the first of its rates that is not shorter.
  return {250 * (1 + ((parameter >> 5) & 0x03)), (8 + a) * (1 << b) * 1000 / 240};
}

std::optional<TypematicMs> ReadRepeat(const SerioPaths& paths, const std::string& port,
                                      std::string* denied) {
  const std::string event = FindEventDevice(paths, port, 1);
  if (event.empty()) return std::nullopt;
  const std::string node = paths.dev + "/input/" + event;
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (denied && (errno == EACCES || errno == EPERM))
      *denied = "cannot open " + node + " to read the repeat rate: " + std::strerror(errno);
    return std::nullopt;
  }
  // The kernel's order is delay, then period, both in milliseconds.
  unsigned int rep[2] = {};
  const bool ok = ::ioctl(fd, EVIOCGREP, rep) == 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  return TypematicMs{static_cast<int>(rep[0]), static_cast<int>(rep[1])};
}

bool ApplyRepeat(const SerioPaths& paths, const std::string& port, TypematicMs repeat,
                 std::string* error) {
  const std::string event = FindEventDevice(paths, port, 100);
  if (event.empty()) {
    *error = "no input device of " + port + " appeared to take the repeat rate";
    return false;
  }
  const std::string node = paths.dev + "/input/" + event;
  // Starting from ENOENT lets the first try run; any other open error ends the loop at once.
  int fd = -1, err = ENOENT;
  // The node can come a moment after the device's sysfs entry.
  for (int i = 0; i < 100 && fd < 0 && err == ENOENT; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    err = fd < 0 ? errno : 0;
  }
  if (fd < 0) {
    *error = "cannot open " + node + " to set the repeat rate: " + std::strerror(err);
    return false;
  }
  unsigned int rep[2] = {static_cast<unsigned int>(repeat.delay),
                         static_cast<unsigned int>(repeat.period)};
  const bool ok = ::ioctl(fd, EVIOCSREP, rep) == 0;
  // The message is built before the close, which may change errno.
  if (!ok) *error = "cannot set the repeat rate on " + node + ": " + std::strerror(errno);
  ::close(fd);
  return ok;
}

}  // namespace tq780
