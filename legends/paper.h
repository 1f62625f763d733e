// Paper sizes by name: "a4", "letter", or "WxH" in millimetres.
#pragma once

#include <optional>
#include <string_view>

#include "legends/piece.h"

namespace tq780::legends {

Paper A4Paper();
Paper LetterPaper();

// Nothing for a name that is neither a known size nor two positive numbers.
std::optional<Paper> ParsePaper(std::string_view text);

}  // namespace tq780::legends
