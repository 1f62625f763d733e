#include "console/evdev_keystroke_source.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "device/linux_key_codes.h"

namespace tq780::console {
namespace {

// Shift-status bits, as the capture reads them.
struct ShiftKey {
  unsigned code;
  std::uint16_t bit;
};
constexpr ShiftKey kShiftKeys[] = {
    {KEY_RIGHTSHIFT, 0x0001}, {KEY_LEFTSHIFT, 0x0002}, {KEY_LEFTCTRL, 0x0100},
    {KEY_LEFTALT, 0x0200},    {KEY_RIGHTCTRL, 0x0400}, {KEY_RIGHTALT, 0x0800},
    {KEY_SCROLLLOCK, 0x1000}, {KEY_NUMLOCK, 0x2000},   {KEY_CAPSLOCK, 0x4000},
    {KEY_SYSRQ, 0x8000},
};

}  // namespace

std::vector<std::uint8_t> Set1BytesOfKeyEvent(unsigned code, int value) {
  const bool release = value == 0;
  // The keys whose bytes are not one code with an optional E0 on the wire.
  if (code == KEY_PAUSE) {
    if (release) return {};
    return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  }
  if (code == KEY_NUMLOCK) return {static_cast<std::uint8_t>(release ? 0xC5 : 0x45)};
  const Set1Key key = Set1FromLinuxKey(code);
  if (key.scan == 0) return {};
  std::vector<std::uint8_t> out;
  if (key.extended) out.push_back(0xE0);
  out.push_back(static_cast<std::uint8_t>(release ? key.scan | 0x80 : key.scan));
  return out;
}

std::uint16_t ShiftBitOfKey(unsigned code) {
  for (const ShiftKey& k : kShiftKeys)
    if (k.code == code) return k.bit;
  return 0;
}

EvdevKeystrokeSource::EvdevKeystrokeSource(int fd, std::function<void()> flushTerminal)
    : fd_(fd), flushTerminal_(std::move(flushTerminal)) {}

EvdevKeystrokeSource::~EvdevKeystrokeSource() {
  if (fd_ >= 0) ::close(fd_);
}

void EvdevKeystrokeSource::Take(const input_event& e) {
  if (e.type != EV_KEY) return;
  const bool old = e.input_event_sec < since_.tv_sec ||
                   (e.input_event_sec == since_.tv_sec && e.input_event_usec < since_.tv_usec);
  if (const std::uint16_t bit = ShiftBitOfKey(e.code)) {
    if (e.value == 0) shift_ &= static_cast<std::uint16_t>(~bit);
    if (e.value == 1) shift_ |= bit;
  }
  if (old) return;  // the modifiers are tracked all the same
  const auto bytes = Set1BytesOfKeyEvent(e.code, e.value);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void EvdevKeystrokeSource::ReadEvents() {
  // One key event at a time, and only once the bytes of the last one have been read and a
  // few reads have passed: events that queued up in the device then reach the reader as
  // they were typed, each press and release seen on its own.
  while (bytes_.empty() && quiet_ == 0) {
    input_event e;
    if (::read(fd_, &e, sizeof e) != static_cast<ssize_t>(sizeof e)) return;
    Take(e);
    if (!bytes_.empty()) quiet_ = kQuietReads;
  }
}

std::uint8_t EvdevKeystrokeSource::ReadStatus() {
  ReadEvents();
  return 0;
}

std::uint8_t EvdevKeystrokeSource::ReadData() {
  ReadEvents();
  if (bytes_.empty() && quiet_ > 0) --quiet_;
  if (!bytes_.empty()) {
    data_ = bytes_.front();
    bytes_.pop_front();
  }
  return data_;
}

// The word follows the events as the data register reads them, so a modifier's bit
// changes together with its bytes.
std::uint16_t EvdevKeystrokeSource::ReadShiftWord() { return shift_; }

void EvdevKeystrokeSource::FlushBuffer() {
  if (flushTerminal_) flushTerminal_();
}

void EvdevKeystrokeSource::Begin() {
  // Keys typed before the reader started (moving to a key in the editor, the F11 that
  // started a capture) are history: events stamped before now are dropped as they are read.
  ::gettimeofday(&since_, nullptr);
  if (!bytes_.empty()) data_ = bytes_.back();
  bytes_.clear();
  quiet_ = 0;
}

std::unique_ptr<KeystrokeSource> OpenEvdevFromEnv(std::function<void()> flushTerminal,
                                                  std::string* error) {
  error->clear();
  const char* value = std::getenv("TQ780_KEYS");
  if (!value || !*value) return nullptr;
  const std::string keys = value;
  if (keys.rfind("evdev:", 0) != 0 || keys.size() == 6) {
    *error = "TQ780_KEYS=" + keys + " is not a keystroke source; accepted: evdev:/dev/input/eventN";
    return nullptr;
  }
  const std::string path = keys.substr(6);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    *error = "TQ780_KEYS: cannot open " + path + ": " + std::strerror(err) +
             (err == EACCES ? " (input devices need root or the group 'input')" : "");
    return nullptr;
  }
  return std::make_unique<EvdevKeystrokeSource>(fd, std::move(flushTerminal));
}

}  // namespace tq780::console
