// The --keys list of a download: key numbers and ranges, "5", "1,8,15", "9-12,30".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tq780::cli {

// The keys in ascending order, each once; nothing (with `error` set) for a list that is
// empty, malformed or names a key outside 1..84.
std::optional<std::vector<int>> ParseKeyList(const std::string& text, std::string* error);

// Keys 1..84.
std::vector<int> AllKeys();

}  // namespace tq780::cli
