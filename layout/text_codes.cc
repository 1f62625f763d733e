/*
 * Translates between text such as "TAX{Enter}", hexadecimal and the scan codes a key sends.
 * CompileText turns each character or brace name into a Stroke and writes its press and release.
 * CodesToText goes the other way by matching the codes against pieces that CompileText itself
 * compiled, so both directions rest on the same tables. ParseCodes and ParseKeyCodes read
 * hexadecimal, and CodesToHex writes it. On a failure the result has no codes, but a message and a
 * column counted from 1.
 */
#include "layout/text_codes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "layout/layout.h"
#include "protocol/nearest_name.h"

namespace tq780::layout {

namespace {

// In scan-code set 2 a release is the make code with F0 before it, and an extended key has E0
// before that.
constexpr uint8_t kBreak = 0xF0;
constexpr uint8_t kExtended = 0xE0;
constexpr uint8_t kLeftShift = 0x12;
constexpr uint8_t kLeftCtrl = 0x14;
constexpr uint8_t kLeftAlt = 0x11;

// One keystroke before it becomes codes. `shift` means that Type must hold Shift around it.
struct Stroke {
  uint8_t make = 0;
  bool extended = false;
  bool shift = false;
};

// The set-2 make code of each printable ASCII character on a U.S. keyboard, and whether
// it needs Shift.
std::optional<Stroke> StrokeOf(char c) {
  static constexpr uint8_t kLetterCodes[] = {0x1C, 0x32, 0x21, 0x23, 0x24, 0x2B, 0x34, 0x33, 0x43,
                                             0x3B, 0x42, 0x4B, 0x3A, 0x31, 0x44, 0x4D, 0x15, 0x2D,
                                             0x1B, 0x2C, 0x3C, 0x2A, 0x1D, 0x22, 0x35, 0x1A};
  static constexpr uint8_t kDigitCodes[] = {0x45, 0x16, 0x1E, 0x26, 0x25,
                                            0x2E, 0x36, 0x3D, 0x3E, 0x46};
  struct Symbol {
    char plain, shifted;
    uint8_t make;
  };
  static constexpr Symbol kSymbols[] = {
      {'`', '~', 0x0E}, {'-', '_', 0x4E},  {'=', '+', 0x55}, {'[', '{', 0x54},
      {']', '}', 0x5B}, {'\\', '|', 0x5D}, {';', ':', 0x4C}, {'\'', '"', 0x52},
      {',', '<', 0x41}, {'.', '>', 0x49},  {'/', '?', 0x4A},
  };
  // The position is the digit whose key carries the symbol: '!' is at 1, so it takes the code of
  // '1', 0x16, with Shift.
  static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
  if (c >= 'a' && c <= 'z') return Stroke{kLetterCodes[c - 'a'], false, false};
  if (c >= 'A' && c <= 'Z') return Stroke{kLetterCodes[c - 'A'], false, true};
  if (c >= '0' && c <= '9') return Stroke{kDigitCodes[c - '0'], false, false};
  if (c == ' ') return Stroke{0x29, false, false};
  // Stops at 10, so the string's closing zero is not compared and a NUL character finds no key.
  for (int d = 0; d < 10; ++d) {
    if (kShiftedDigits[d] == c) return Stroke{kDigitCodes[d], false, true};
  }
  for (const Symbol& s : kSymbols) {
    if (s.plain == c) return Stroke{s.make, false, false};
    if (s.shifted == c) return Stroke{s.make, false, true};
  }
  // Control characters and bytes outside ASCII end here; callers turn this into their own message.
  return std::nullopt;
}

// Key names are read in any case: {enter} is {Enter}.
bool SameName(std::string_view a, std::string_view b) {
  // The cast to unsigned char is needed because tolower is undefined for the negative values a
  // plain char can have.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// With no name, the names there are.
std::optional<Stroke> NamedStroke(std::string_view name,
                                  std::vector<std::string>* names = nullptr) {
  struct Named {
    std::string_view name;
    uint8_t make;
    bool extended;
  };
  static constexpr Named kNamed[] = {
      {"Enter", 0x5A, false},     {"Tab", 0x0D, false},   {"Esc", 0x76, false},
      {"Backspace", 0x66, false}, {"Space", 0x29, false}, {"F1", 0x05, false},
      {"F2", 0x06, false},        {"F3", 0x04, false},    {"F4", 0x0C, false},
      {"F5", 0x03, false},        {"F6", 0x0B, false},    {"F7", 0x83, false},
      {"F8", 0x0A, false},        {"F9", 0x01, false},    {"F10", 0x09, false},
      {"F11", 0x78, false},       {"F12", 0x07, false},   {"Up", 0x75, true},
      {"Down", 0x72, true},       {"Left", 0x6B, true},   {"Right", 0x74, true},
      {"Home", 0x6C, true},       {"End", 0x69, true},    {"PgUp", 0x7D, true},
      {"PgDn", 0x7A, true},       {"Ins", 0x70, true},    {"Del", 0x71, true},
  };
  // An empty name equals no row, so the loop runs to the end and `names` gets the full list. A
  // name that matches would stop the collecting early.
  for (const Named& n : kNamed) {
    if (SameName(n.name, name)) return Stroke{n.make, n.extended, false};
    if (names) names->emplace_back(n.name);
  }
  return std::nullopt;
}

// Left-hand modifiers only; none of them needs the E0 prefix, so CompileName always presses them
// as plain codes.
std::optional<uint8_t> Modifier(std::string_view name) {
  if (SameName(name, "Ctrl")) return kLeftCtrl;
  if (SameName(name, "Alt")) return kLeftAlt;
  if (SameName(name, "Shift")) return kLeftShift;
  return std::nullopt;
}

void Make(std::vector<uint8_t>& out, uint8_t make, bool extended) {
  if (extended) out.push_back(kExtended);
  out.push_back(make);
}
void Release(std::vector<uint8_t>& out, uint8_t make, bool extended) {
  // The E0 comes before the F0: releasing Up gives E0 F0 75.
  if (extended) out.push_back(kExtended);
  out.push_back(kBreak);
  out.push_back(make);
}

void Type(std::vector<uint8_t>& out, const Stroke& stroke) {
  // Shift encloses the whole stroke: 'A' gives 12 1C F0 1C F0 12.
  if (stroke.shift) Make(out, kLeftShift, false);
  Make(out, stroke.make, stroke.extended);
  Release(out, stroke.make, stroke.extended);
  if (stroke.shift) Release(out, kLeftShift, false);
}

// The number of characters (not bytes) of UTF-8 text before at.
int ColumnOf(std::string_view text, size_t at) {
  // Starts at 1, so the first character is column 1. Continuation bytes are not counted: after "é"
  // (two bytes) the column is 2.
  int column = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// The UTF-8 character at the front of text.
std::string_view CharacterAt(std::string_view text, size_t at) {
  // `at` must lie inside the text. The result is at least one byte long, so a caller that advances
  // by its size makes progress.
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(at, end - at);
}

std::string Describe(std::string_view character) {
  // Such a byte would be invisible in a message, so a tab is shown as 0x09.
  if (character.size() == 1 && !std::isprint(static_cast<unsigned char>(character[0]))) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto c = static_cast<unsigned char>(character[0]);
    return std::string("the control character 0x") + kHex[c >> 4] + kHex[c & 15];
  }
  return "\"" + std::string(character) + "\"";
}

// The stroke of a brace's name, with the modifiers held around it.
std::string CompileName(std::string_view name, std::vector<uint8_t>& out) {
  // Returns an error message, or an empty string on success. `out` is written only after every
  // check has passed.
  std::vector<uint8_t> held;
  std::string_view rest = name;
  for (size_t plus;
       (plus = rest.find('+')) != std::string_view::npos && plus > 0 && plus + 1 < rest.size();) {
    // A '+' at the very front or end is not a separator, so it can be the key itself: {Ctrl++}
    // splits into Ctrl and "+".
    const std::optional<uint8_t> modifier = Modifier(rest.substr(0, plus));
    if (!modifier) {
      return "unknown modifier \"" + std::string(rest.substr(0, plus)) + "\"" +
             DidYouMean(rest.substr(0, plus), {"Ctrl", "Alt", "Shift"});
    }
    held.push_back(*modifier);
    rest.remove_prefix(plus + 1);
  }
  std::optional<Stroke> stroke = NamedStroke(rest);
  // A single character is accepted only after a modifier: {Ctrl+a} is a chord, while {a} is an
  // unknown name. Symbols keep their Shift, so {Ctrl++} also holds Shift around the key of '='.
  if (!stroke && !held.empty() && rest.size() == 1) {
    stroke = StrokeOf(rest[0]);
    // In a chord a letter names its key: Shift is held only when asked for.
    if (stroke && std::isalpha(static_cast<unsigned char>(rest[0]))) stroke->shift = false;
  }
  if (!stroke) {
    std::vector<std::string> names;
    // The empty name is the way to get the list of all names.
    NamedStroke("", &names);
    const std::string nearest = NearestName(rest, names);
    return "unknown key name {" + std::string(name) + "}" +
           (nearest.empty() ? "" : "; did you mean {" + nearest + "}?");
  }
  // Shift held by the chord is not pressed a second time.
  if (std::find(held.begin(), held.end(), kLeftShift) != held.end()) stroke->shift = false;
  // Pressed in the written order and released in reverse. {Ctrl+Alt+Del} gives 14 11 E0 71 E0 F0
  // 71 F0 11 F0 14.
  for (uint8_t modifier : held) Make(out, modifier, false);
  Type(out, *stroke);
  for (auto it = held.rbegin(); it != held.rend(); ++it) Release(out, *it, false);
  return {};
}

}  // namespace

CompiledText CompileText(std::string_view text, int max_codes) {
  CompiledText result;
  auto fail = [&](size_t at, std::string message) {
    // The codes of the pieces before the error are dropped, so a caller cannot take a
    // half-compiled text for a result.
    result.codes.clear();
    result.error = std::move(message);
    result.column = ColumnOf(text, at);
    return result;
  };
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    if (text[at] == '{') {
      // A doubled brace types one '{'. A '}' outside a name needs no doubling; it goes through
      // StrokeOf like any other character.
      if (text.substr(at, 2) == "{{") {
        Type(result.codes, *StrokeOf('{'));
        at += 2;
      } else {
        const size_t close = text.find('}', at + 1);
        if (close == std::string_view::npos) return fail(start, "a { without its }");
        if (std::string error = CompileName(text.substr(at + 1, close - at - 1), result.codes);
            !error.empty()) {
          return fail(start, error);
        }
        at = close + 1;
      }
    } else {
      const std::string_view character = CharacterAt(text, at);
      // A character of more than one byte cannot be on the table, so only single bytes are looked
      // up.
      const std::optional<Stroke> stroke =
          character.size() == 1 ? StrokeOf(character[0]) : std::nullopt;
      if (!stroke) {
        return fail(start, "no key of a U.S. keyboard types " + Describe(character));
      }
      Type(result.codes, *stroke);
      at += character.size();
    }
    // Checked after each piece, so the column points at the piece that went over the limit and not
    // at the end of the text.
    if (static_cast<int>(result.codes.size()) > max_codes) {
      return fail(start, "more than " + std::to_string(max_codes) + " codes");
    }
  }
  return result;
}

CompiledText ParseCodes(std::string_view hex, int max_codes) {
  CompiledText result;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Each group between blanks is one byte of one or two digits in either case: "5" is 0x05 and
  // "1c" is 0x1C. A text of blanks only gives no codes and no error.
  for (size_t at = 0; at < hex.size();) {
    if (hex[at] == ' ' || hex[at] == '\t') {
      ++at;
      continue;
    }
    const size_t start = at;
    int value = 0;
    while (at < hex.size() && hex[at] != ' ' && hex[at] != '\t') {
      const int d = digit(hex[at]);
      // The third digit of a group is refused as well, which also keeps the value within a byte.
      if (d < 0 || at - start >= 2) {
        result.codes.clear();
        result.error = "\"" +
                       std::string(hex.substr(start, hex.find_first_of(" \t", start) - start)) +
                       "\" is not a byte in hexadecimal";
        result.column = ColumnOf(hex, start);
        return result;
      }
      // For "1C": 1, then 1 * 16 + 12 = 28.
      value = value * 16 + d;
      ++at;
    }
    result.codes.push_back(static_cast<uint8_t>(value));
    if (static_cast<int>(result.codes.size()) > max_codes) {
      result.codes.clear();
      result.error = "more than " + std::to_string(max_codes) + " codes";
      result.column = ColumnOf(hex, start);
      return result;
    }
  }
  return result;
}

CompiledText ParseKeyCodes(std::string_view hex) {
  CompiledText result = ParseCodes(hex);
  // If the parse already failed, -1 returns that error unchanged.
  const int index = result.ok() ? FirstUnholdableCode(result.codes) : -1;
  if (index < 0) return result;
  // The column of the code's first digit.
  size_t at = 0;
  // ParseCodes made one code from each group, so the code's index is also the group's index. In
  // "1C F7" the index is 1, `at` goes 0, 2, 3, and the column is 4.
  for (int token = 0;; ++token) {
    at = hex.find_first_not_of(" \t", at);
    if (token == index) break;
    at = hex.find_first_of(" \t", at);
  }
  result.codes.clear();
  result.error = "code " + std::to_string(index + 1) +
                 " is F7, the end marker of a key's string, which the keyboard would cut there";
  result.column = ColumnOf(hex, at);
  return result;
}

std::string CodesToHex(const std::vector<uint8_t>& codes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t code : codes) {
    // A blank goes before every code except the first, so ParseCodes can read the result back.
    if (!out.empty()) out += ' ';
    out += kHex[code >> 4];
    out += kHex[code & 15];
  }
  return out;
}

}  // namespace tq780::layout

namespace tq780::layout {

namespace {

// A short text and exactly what it compiles to, used by CodesToText as a dictionary entry.
struct TextPiece {
  std::string text;
  std::vector<uint8_t> codes;
};

// Every piece of text that types one key (with its modifier), each with its codes.
const std::vector<TextPiece>& TextPieces() {
  // Built on the first call and kept, because CodesToText walks the list for every piece it
  // matches.
  static const std::vector<TextPiece> pieces = [] {
    std::vector<std::string> texts;
    // All printable ASCII, with '{' in its doubled form since a single one opens a name. Blank is
    // covered here, so {Space} is not among the names below.
    for (char c = ' '; c <= '~'; ++c) texts.push_back(c == '{' ? "{{" : std::string(1, c));
    for (const char* name :
         {"Enter", "Tab",   "Esc",  "Backspace", "F1",   "F2",   "F3",  "F4", "F5",
          "F6",    "F7",    "F8",   "F9",        "F10",  "F11",  "F12", "Up", "Down",
          "Left",  "Right", "Home", "End",       "PgUp", "PgDn", "Ins", "Del"}) {
      texts.push_back("{" + std::string(name) + "}");
    }
    // Only single chords of Ctrl or Alt with a letter or digit are known. Others, such as
    // {Shift+Enter} or {Ctrl+Alt+Del}, compile but have no way back to text.
    for (const char* modifier : {"Ctrl", "Alt"}) {
      for (char c = 'a'; c <= 'z'; ++c)
        texts.push_back("{" + std::string(modifier) + "+" + c + "}");
      for (char c = '0'; c <= '9'; ++c)
        texts.push_back("{" + std::string(modifier) + "+" + c + "}");
    }
    std::vector<TextPiece> out;
    for (const std::string& text : texts) {
      // Compiled by the same function that reads the text back, so the codes here cannot drift
      // from it.
      const CompiledText compiled = CompileText(text);
      if (compiled.ok() && !compiled.codes.empty()) out.push_back({text, compiled.codes});
    }
    return out;
  }();
  return pieces;
}

}  // namespace

std::optional<std::string> CodesToText(const std::vector<uint8_t>& codes) {
  // Empty codes skip the loop and give an empty text, not nullopt.
  std::string text;
  size_t at = 0;
  while (at < codes.size()) {
    // The longest piece that the codes go on with; the first of equals (a character before
    // the name of the same key).
    const TextPiece* best = nullptr;
    for (const TextPiece& piece : TextPieces()) {
      // Must come before the comparison, which would otherwise read past the end of the codes.
      if (piece.codes.size() > codes.size() - at) continue;
      if (!std::equal(piece.codes.begin(), piece.codes.end(),
                      codes.begin() + static_cast<long>(at))) {
        continue;
      }
      if (!best || piece.codes.size() > best->codes.size()) best = &piece;
    }
    // One place without a match gives up the whole string. 12 1C F0 1C fails at the first code:
    // the piece for "A" is six codes long, and no shorter piece begins with 12.
    if (!best) return std::nullopt;
    text += best->text;
    at += best->codes.size();
  }
  // Only a text that reads back as exactly these codes stands for them.
  const CompiledText again = CompileText(text);
  // Also refuses a text whose codes go over the default limit of CompileText, as that compile
  // fails.
  if (!again.ok() || again.codes != codes) return std::nullopt;
  return text;
}

}  // namespace tq780::layout
