// What a keyboard sends of its own when its keys are pressed, heard by the program that
// holds it.
#pragma once

#include <cstdint>
#include <vector>

namespace tq780 {

class KeyPresses {
 public:
  virtual ~KeyPresses() = default;
  // Readable (poll) when something arrived.
  virtual int fd() const = 0;

  struct Arrival {
    std::vector<std::uint8_t> bytes;
    // The source knows the press is over after these bytes; a real keyboard never says so,
    // its presses are told apart by the time between them.
    bool pressEnded = false;
    // The keyboard's set-2 bytes came translated to set 1 by the PC's keyboard controller.
    bool set1 = false;
  };
  // What arrived since the last call; nothing when nothing did.
  virtual Arrival Read() = 0;
};

}  // namespace tq780
