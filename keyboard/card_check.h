// A swipe of a card compared with the card reader's settings of a layout: the bytes that
// arrived read back as characters of the keyboard type's table, the tracks between their
// sentinels when the reader adds them, and the carriage return after the card data when it
// adds one. A setting the layout does not give is not checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/card_data.h"

namespace tq780::keyboard {

struct CardExpect {
  CharTable table{};
  std::optional<bool> sentinels;
  std::optional<bool> carriageReturn;
};

struct CardVerdict {
  bool ok = false;
  std::vector<std::string> tracks;  // as read, without sentinels
  std::string problem;              // what is wrong, when not ok
};

CardVerdict JudgeSwipe(const std::vector<std::uint8_t>& bytes, const CardExpect& expect);

}  // namespace tq780::keyboard
