/*
 * Turns the text of --keys into a sorted list without duplicates. Each comma-separated item is
 * read as a range, a single key being a range of one, and the first bad item ends the parse with
 * an error.
 */
#include "cli/key_list.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <sstream>

#include "protocol/frames.h"

namespace tq780::cli {
namespace {

std::optional<int> KeyNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so "2x" is caught by `ptr` falling
  // short of the end.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  if (value < 1 || value > kKeyCount) return std::nullopt;
  return value;
}

}  // namespace

std::vector<int> AllKeys() {
  std::vector<int> keys(kKeyCount);
  std::iota(keys.begin(), keys.end(), 1);
  return keys;
}

std::optional<std::vector<int>> ParseKeyList(const std::string& text, std::string* error) {
  std::vector<int> keys;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t dash = item.find('-');
    const auto first = KeyNumber(item.substr(0, dash));
    const auto last = dash == std::string::npos ? first : KeyNumber(item.substr(dash + 1));
    if (!first || !last || *last < *first) {
      *error = "--keys: \"" + item + "\" is not a key 1..84 or a range of them such as 9-12";
      return std::nullopt;
    }
    for (int k = *first; k <= *last; ++k) keys.push_back(k);
  }
  // getline yields no empty item after a final comma, so "1," is caught here. Testing for no keys
  // first keeps back() off an empty string.
  if (keys.empty() || text.back() == ',') {
    *error = "--keys: give key numbers 1..84, for example 1,8,15 or 9-12";
    return std::nullopt;
  }
  // unique removes only neighbours that are equal, hence the sort.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace tq780::cli
