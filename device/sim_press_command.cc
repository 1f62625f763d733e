/*
 * Turns the words of a press or swipe command into bytes and hands them to the program that
 * listens to the simulated keyboard. Both commands check their words first, then load the
 * keyboard's memory, because the key codes, the character table and the card framing come from
 * there. The bytes then go through Send, which prints the outcome and gives the exit status. Wrong
 * words end with 2, an unreadable memory or an undelivered press with 1.
 */
#include "device/sim_press_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/link_select.h"
#include "device/sim_keyboard.h"
#include "device/sim_presses.h"
#include "protocol/card_data.h"

namespace tq780::sim {
namespace {

// The end pointer has to have moved and to stand at the terminator, so an empty word and "12x"
// fail, "84" passes and "85" does not. A number too large for a long comes back as the type's
// limit and fails the range check. The key is written on success only.
bool KeyNumber(const char* word, int* key) {
  char* end = nullptr;
  const long n = std::strtol(word, &end, 10);
  if (end == word || *end != '\0' || n < 1 || n > 84) return false;
  *key = static_cast<int>(n);
  return true;
}

std::string Hex(const std::vector<std::uint8_t>& codes) {
  std::string text;
  char b[4];
  for (const std::uint8_t c : codes) {
    std::snprintf(b, sizeof b, "%02X", c);
    text += (text.empty() ? "" : " ") + std::string(b);
  }
  return text;
}

}  // namespace

namespace {

// One press of the keyboard's side: said when it went, or why not.
int Send(const std::string& path, const std::vector<std::uint8_t>& bytes, const std::string& what) {
  std::string error;
  // SendPress fills the error text for kError alone, so that case leaves the switch to print it,
  // while kNobodyListens gets its message here.
  switch (SendPress(path, bytes, &error)) {
    case PressSent::kSent:
      std::printf("%s: %s\n", what.c_str(),
                  bytes.empty() ? "nothing was sent" : Hex(bytes).c_str());
      // Flushed at once, so that the line is seen at the time of the press even when the output
      // goes to a pipe or a file.
      std::fflush(stdout);
      return 0;
    case PressSent::kNobodyListens:
      std::fprintf(stderr,
                   "tq780-sim: no program listens to the simulated keyboard %s: %s did not "
                   "happen (tq780 verify listens while it runs)\n",
                   path.c_str(), what.c_str());
      return 1;
    case PressSent::kError:
      break;
  }
  std::fprintf(stderr, "tq780-sim: %s\n", error.c_str());
  return 1;
}

}  // namespace

int SwipeCommand(int count, char** words) {
  std::vector<std::string> tracks(words, words + count);
  if (tracks.empty() || tracks.size() > 3) {
    std::fprintf(stderr, "usage: tq780-sim swipe TRACK1 [TRACK2 [TRACK3]]\n");
    return 2;
  }
  const std::string path = SimStatePath();
  std::string error;
  const auto memory = path.empty() ? std::nullopt : LoadMemory(path, &error);
  if (!memory) {
    std::fprintf(stderr, "tq780-sim: %s\n",
                 path.empty()
                     ? "TQ780_SIM_STATE is empty: no program can hear the keyboard's reader"
                     : error.c_str());
    return 1;
  }
  // The reader's settings as the keyboard keeps them: 0 is on, and a new keyboard has 0.
  auto on = [&](int id) {
    const auto it = memory->settings.find(id);
    return it == memory->settings.end() || it->second == 0;
  };
  const CardFraming framing{on(4), on(5)};
  return Send(path, CardBytes(tracks, memory->charTable, framing), "card swiped");
}

int PressCommand(int count, char** words) {
  std::vector<int> keys;
  for (int i = 0; i < count; ++i) {
    int key;
    // Each word is checked before the first press goes out: "5 6 x" presses nothing.
    if (!KeyNumber(words[i], &key)) {
      std::fprintf(stderr, "tq780-sim press: \"%s\" is no key: give key numbers 1 to 84\n",
                   words[i]);
      return 2;
    }
    keys.push_back(key);
  }
  if (keys.empty()) {
    std::fprintf(stderr, "usage: tq780-sim press N [N...]\n");
    return 2;
  }
  const std::string path = SimStatePath();
  std::string error;
  // The keys send what the keyboard stored, so that a download that stored wrong codes shows.
  const auto memory = path.empty() ? std::nullopt : LoadMemory(path, &error);
  if (!memory) {
    std::fprintf(stderr, "tq780-sim: %s\n",
                 path.empty() ? "TQ780_SIM_STATE is empty: no program can hear the keyboard's keys"
                              : error.c_str());
    return 1;
  }
  // Keys go out in the order given, from one reading of the memory. The first failure ends the
  // run: if key 6 of "5 6 7" fails, 5 has been sent and 7 is not tried.
  for (const int key : keys) {
    const int status = Send(path, memory->keys[static_cast<std::size_t>(key)],
                            "key " + std::to_string(key) + " pressed");
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace tq780::sim
