// Typing text as on a U.S. keyboard: each character becomes the press and the release of
// its key in scan code set 2; {Name} names other keys and {Ctrl+X} holds a modifier.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq780::layout {

struct CompiledText {
  std::vector<uint8_t> codes;
  std::string error;  // empty when the text compiled
  int column = 0;     // of the error: the character of the text it is at, from 1
  bool ok() const { return error.empty(); }
};

// Compiles UTF-8 text. A character that needs Shift is typed with the left Shift pressed
// before its key and released after it. {Enter} {Tab} {Esc} {Backspace} {Space} {F1}..{F12}
// {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} name keys (the last ten
// with their E0 prefix); {Ctrl+X}, {Alt+X} and {Shift+X} hold the left modifier around the
// key X, a character or a name (a letter names its key whatever its case; modifiers chain,
// {Ctrl+Alt+Del}); {{ is a brace. More than max_codes codes is an error.
CompiledText CompileText(std::string_view text, int max_codes = 64);

// Reads "12 1C F0 1C F0 12": hexadecimal bytes between blanks.
CompiledText ParseCodes(std::string_view hex, int max_codes = 64);

// A key's codes as ParseCodes reads them; the end marker F7 is an error, as the keyboard
// would end the key's string there.
CompiledText ParseKeyCodes(std::string_view hex);

// The text that CompileText turns into exactly these codes ("TAX{Enter}"), when there is one:
// characters, {Name}s and {Ctrl+x} or {Alt+x} of a letter or digit; none for codes that no
// text types (a lone make code, a prefix of its own, a key text cannot name).
std::optional<std::string> CodesToText(const std::vector<uint8_t>& codes);

// "12 1C F0": each byte as two upper-case hexadecimal digits, one blank between.
std::string CodesToHex(const std::vector<uint8_t>& codes);

}  // namespace tq780::layout
