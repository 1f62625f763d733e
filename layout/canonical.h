// What a download gives the keyboard, in one text that does not depend on the file it came
// from: the settings sent and each key's code string as it goes out (a block's other keys
// empty). One layout kept as .toml, .bin or .KEY thus has one text and one sha256.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout/download.h"
#include "layout/layout.h"

namespace tq780::layout {

// "tq780-given 1", then one line per setting present ("buzzer on", "delay 20", .. "type
// german") and one per key sent ("key 5: 1C F0 1C", "key 6:"), keys in the order given.
std::string CanonicalText(const Settings& settings, const std::vector<KeyDownload>& keys);

// The sha256 of a text, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);

}  // namespace tq780::layout
