/*
 * Judges the raw bytes of a card swipe in stages and returns at the first thing found wrong. The
 * bytes are decoded through the character table, one trailing carriage return is taken off, and
 * the rest is split into tracks. The return has to go before the split, which would otherwise take
 * it for a track without a start sentinel.
 */
#include "keyboard/card_check.h"

#include <cstdio>

namespace tq780::keyboard {
namespace {

CardVerdict Wrong(std::string problem) {
  CardVerdict v;
  v.problem = std::move(problem);
  return v;
}

bool StartSentinel(char c) { return c == '%' || c == ';'; }

}  // namespace

CardVerdict JudgeSwipe(const std::vector<std::uint8_t>& bytes, const CardExpect& expect) {
  if (bytes.empty()) return Wrong("nothing arrived");
  std::size_t at = 0;
  const std::optional<std::string> typed = TypedText(bytes, expect.table, &at);
  if (!typed) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", bytes[at]);
    return Wrong("byte " + std::to_string(at + 1) + " (" + b +
                 ") and those after it type no character of the keyboard type's table");
  }
  std::string text = *typed;
  const bool cr = !text.empty() && text.back() == '\r';
  if (cr) text.pop_back();
  if (expect.carriageReturn && *expect.carriageReturn != cr) {
    return Wrong(cr ? "a carriage return after the card data, the layout has msr-cr off"
                    : "no carriage return after the card data, the layout has msr-cr on");
  }
  CardVerdict v;
  const bool framed = !text.empty() && StartSentinel(text.front());
  // Without a sentinel setting the first character decides: '%' or ';' in front means the text is
  // split into tracks.
  if (expect.sentinels.value_or(framed)) {
    for (std::size_t i = 0; i < text.size();) {
      const std::string number = std::to_string(v.tracks.size() + 1);
      if (!StartSentinel(text[i]))
        return Wrong("track " + number + " has no start sentinel, the layout has msr-sentinels on");
      // In "%B41?;41=25?" the first end is at 4, which gives "B41", and i moves on to 5, the ';'.
      const std::size_t end = text.find('?', i + 1);
      if (end == std::string::npos)
        return Wrong("track " + number + " has no end sentinel, the layout has msr-sentinels on");
      v.tracks.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    }
    // Text left empty once the carriage return is off never enters the loop.
    if (v.tracks.empty()) return Wrong("no track arrived");
  } else {
    if (framed || text.find('?') != std::string::npos)
      return Wrong("sentinels around the card data, the layout has msr-sentinels off");
    if (text.empty()) return Wrong("no card data arrived");
    v.tracks.push_back(text);  // without sentinels the tracks cannot be told apart
  }
  v.ok = true;
  return v;
}

}  // namespace tq780::keyboard
