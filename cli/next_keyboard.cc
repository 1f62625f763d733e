/*
 * Waits in one thread on two sources by turns: each pass asks `stopped()`, empties the port, then
 * sleeps in `ppoll` until input, a signal or the next port poll. The borrowed port is held for the
 * whole loop, and every way out of the loop passes the release at the end.
 */
#include "cli/next_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include "keyboard/port_borrow.h"

namespace tq780::cli {
namespace {

// How often the keyboard is looked at while the input stays quiet.
constexpr long kPortPollNs = 20'000'000;

// Takes what the keyboard sent; true when the self-test code was among it.
bool SelfTestSeen(ControllerPort& port) {
  // Reads on after a match, so no byte is left waiting.
  bool seen = false;
  while (port.ReadStatus() & kStatusOutputFull) seen |= port.ReadData() == kSelfTestPassed;
  return seen;
}

}  // namespace

NextKeyboard WaitForNextKeyboard(int input, ControllerPort* port, const sigset_t* mask,
                                 bool (*stopped)(), std::string* error) {
  // Declared outside the `if` so that the borrow lasts until return, after ReleaseInterrupts.
  std::optional<keyboard::PortBorrow> session;
  if (port) {
    session.emplace(*port);
    if (!session->ok()) {
      if (error) *error = session->error();
      return NextKeyboard::kNoPort;
    }
    port->HoldInterrupts();
  }
  NextKeyboard next = NextKeyboard::kEnd;
  const timespec tick{0, kPortPollNs};
  for (;;) {
    if (stopped()) break;
    if (port && SelfTestSeen(*port)) {
      next = NextKeyboard::kPluggedIn;
      break;
    }
    pollfd fd{input, POLLIN, 0};
    const int r = ::ppoll(&fd, input >= 0 ? 1 : 0, port ? &tick : nullptr, mask);
    // A caught signal leads back to the `stopped()` check.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == 0) continue;
    // One byte per read leaves what follows the newline for later; "x\n" skips the x.
    char ch;
    if (::read(input, &ch, 1) <= 0) break;
    if (ch == '\n') {
      next = NextKeyboard::kEnter;
      break;
    }
  }
  if (port) port->ReleaseInterrupts();
  return next;
}

}  // namespace tq780::cli
