// How the suite writes numbers in its texts: the console's decimal form and hexadecimal in
// capitals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tq780 {

// Console number format: a blank or minus sign, the digits, one trailing blank (" 5 ", "-3 ").
std::string FormatNumber(long value);
// Capital hexadecimal without leading zeros ("F1", "7", "0").
std::string Hex(unsigned value);
// Two capital hexadecimal digits ("07", "1C").
std::string Hex2(unsigned value);

// A number written in decimal digits only (leading zeros allowed, no sign, no blanks, no
// other base), up to max; nothing for anything else.
std::optional<long> ParseDecimal(std::string_view text, long max);

}  // namespace tq780
