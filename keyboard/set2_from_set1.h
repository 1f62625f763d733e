// What a keyboard sent in scan code set 2, from what a translating keyboard controller made of
// it: a set-1 byte with bit 7 set is the break prefix F0 and the key's make code, the prefixes
// E0 and E1 pass unchanged. A byte of no key of the table is kept as it came.
#pragma once

#include <cstdint>
#include <vector>

namespace tq780::keyboard {

std::vector<std::uint8_t> Set2FromSet1(const std::vector<std::uint8_t>& set1);

}  // namespace tq780::keyboard
