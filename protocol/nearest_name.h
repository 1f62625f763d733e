// The name a mistyped word was most likely meant to be, for a "did you mean" in a message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq780 {

// The name closest to `word` (letters compared in any case, a swap of two neighbours counts
// as one edit), when it is close enough to be a slip: at most two edits, and fewer than half
// the word's letters. Empty when none is.
std::string NearestName(std::string_view word, const std::vector<std::string>& names);

// "; did you mean 'program'?" for NearestName, empty when there is none.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& names);

}  // namespace tq780
