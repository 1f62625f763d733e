#include "device/sim_press_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/link_select.h"
#include "device/sim_keyboard.h"
#include "device/sim_presses.h"

namespace tq780::sim {
namespace {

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

int PressCommand(int count, char** words) {
  std::vector<int> keys;
  for (int i = 0; i < count; ++i) {
    int key;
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
  for (const int key : keys) {
    const std::vector<std::uint8_t>& codes = memory->keys[static_cast<std::size_t>(key)];
    switch (SendPress(path, codes, &error)) {
      case PressSent::kSent:
        std::printf("key %d pressed: %s\n", key,
                    codes.empty() ? "it holds no codes and sent nothing" : Hex(codes).c_str());
        std::fflush(stdout);
        break;
      case PressSent::kNobodyListens:
        std::fprintf(stderr,
                     "tq780-sim: no program listens to the simulated keyboard %s: key %d was "
                     "not pressed (tq780 verify listens while it runs)\n",
                     path.c_str(), key);
        return 1;
      case PressSent::kError:
        std::fprintf(stderr, "tq780-sim: %s\n", error.c_str());
        return 1;
    }
  }
  return 0;
}

}  // namespace tq780::sim
