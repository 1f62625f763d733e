// What a download gives the keyboard, in one text that does not depend on the file or the
// program it came from: the settings sent and each key's code string as it goes out. One
// layout kept as .toml, .bin or .KEY, sent by any program, thus has one text and one sha256.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq780::keyboard {

struct GivenSettings {
  std::optional<bool> buzzer;
  std::optional<int> delay;
  std::optional<bool> msr_sentinels;
  std::optional<bool> msr_cr;
  std::string type;  // "us", "german", ..; empty when not sent
};

struct GivenKey {
  int key = 0;                 // 1..84
  std::vector<uint8_t> codes;  // as sent, without the end marker
};

// "tq780-given 1", then one line per setting sent ("buzzer on", "delay 20", .. "type
// german") and one per key ("key 5: 1C F0 1C", "key 6:"), keys in the order sent.
std::string GivenText(const GivenSettings& settings, const std::vector<GivenKey>& keys);

// The sha256 of a text, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);

}  // namespace tq780::keyboard
