// COD files: the character table of one keyboard type as 256 whole numbers, attribute and
// code of character 0, of character 1, .. of character 127.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace tq780::keyboard {

inline constexpr int kCodNumbers = 256;
using CodTable = std::array<std::int16_t, kCodNumbers>;

enum class CodError { kNone, kShort, kNotANumber };

// Reads the first 256 numbers. They are separated by commas, blanks or line ends; each is
// decimal with an optional sign, or hexadecimal after "&H" (up to FFFF, taken as a 16-bit
// pattern, so &HFFFF is -1). Nothing after the 256th number is read. On failure `table` is
// left as it was and `problem` says what is wrong, for the operator ("ITEM 17 IS NOT A
// NUMBER: 1x", "HOLDS 200 NUMBERS, 256 NEEDED").
CodError ParseCod(std::istream& in, CodTable* table, std::string* problem);
CodError ParseCod(std::string_view text, CodTable* table, std::string* problem);

// Reads the COD file at `path`. On failure returns false, leaves `table` as it was and sets
// `status` to a text of 21 characters naming the file, for the status line at row 25,
// column 60: "MISSING name", "BAD FILE name" or "SHORT name"; and `problem`, when given, to
// what is wrong with it ("TQ780-GR.COD: ITEM 17 IS NOT A NUMBER: 1x").
bool ReadCodFile(const std::string& path, CodTable* table, std::string* status,
                 std::string* problem = nullptr);

}  // namespace tq780::keyboard
