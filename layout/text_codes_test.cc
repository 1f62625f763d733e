/*
 * These tests pin down the text and scan code conversions by comparing exact output. Most
 * CompileText cases are table rows that pass through Compiled, which turns codes or an error into
 * one string; the limit test reads the result's fields directly. The ParseCodes test checks
 * hexadecimal input, and the last test sends compiled codes back through CodesToText, so it
 * depends on CompileText being right. The tests share no state and can run in any order.
 */
#include "layout/text_codes.h"

#include <gtest/gtest.h>

namespace tq780::layout {
namespace {

// Folds both outcomes into one string, so a row compares a single value and an unexpected error
// shows its column and message in the failure output. Codes appear as CodesToHex writes them, so
// expected strings need upper-case digits and single blanks.
std::string Compiled(std::string_view text) {
  const CompiledText result = CompileText(text);
  return result.ok() ? CodesToHex(result.codes)
                     : "error at " + std::to_string(result.column) + ": " + result.error;
}

// A plain key gives three codes: make, F0, make again. Shift wraps each character separately, even
// between neighbours that both need it: "TAX" presses and releases 12 three times, giving 18 codes
// rather than 14.
TEST(CompileText, Characters) {
  struct Case {
    const char* text;
    const char* codes;
  } cases[] = {
      {"", ""},
      {"a", "1C F0 1C"},
      {"z0", "1A F0 1A 45 F0 45"},
      {"A", "12 1C F0 1C F0 12"},
      {"TAX", "12 2C F0 2C F0 12 12 1C F0 1C F0 12 12 22 F0 22 F0 12"},
      {"!", "12 16 F0 16 F0 12"},
      {"?", "12 4A F0 4A F0 12"},
      {"\"", "12 52 F0 52 F0 12"},
      {"~", "12 0E F0 0E F0 12"},
      {"|", "12 5D F0 5D F0 12"},
      {"}", "12 5B F0 5B F0 12"},
      {"{{", "12 54 F0 54 F0 12"},
      {"\\", "5D F0 5D"},
      {" ", "29 F0 29"},
      {"-=[];',./`",
       "4E F0 4E 55 F0 55 54 F0 54 5B F0 5B 4C F0 4C 52 F0 52 41 F0 41 49 F0 49 "
       "4A F0 4A 0E F0 0E"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compiled(c.text), c.codes) << c.text;
}

// For the keys with a prefix, E0 comes before the make code and again before F0, so {Up} is five
// codes: E0 75, then E0 F0 75.
TEST(CompileText, NamedKeys) {
  struct Case {
    const char* text;
    const char* codes;
  } cases[] = {
      {"{Enter}", "5A F0 5A"},
      {"{Tab}", "0D F0 0D"},
      {"{Esc}", "76 F0 76"},
      {"{Backspace}", "66 F0 66"},
      {"{Space}", "29 F0 29"},
      {"{F1}", "05 F0 05"},
      {"{F7}", "83 F0 83"},
      {"{F10}", "09 F0 09"},
      {"{F11}", "78 F0 78"},
      {"{F12}", "07 F0 07"},
      {"{Up}", "E0 75 E0 F0 75"},
      {"{Down}", "E0 72 E0 F0 72"},
      {"{Left}", "E0 6B E0 F0 6B"},
      {"{Right}", "E0 74 E0 F0 74"},
      {"{Home}", "E0 6C E0 F0 6C"},
      {"{End}", "E0 69 E0 F0 69"},
      {"{PgUp}", "E0 7D E0 F0 7D"},
      {"{PgDn}", "E0 7A E0 F0 7A"},
      {"{Ins}", "E0 70 E0 F0 70"},
      {"{Del}", "E0 71 E0 F0 71"},
      {"TAX{Enter}", "12 2C F0 2C F0 12 12 1C F0 1C F0 12 12 22 F0 22 F0 12 5A F0 5A"},
      {"{enter}", "5A F0 5A"},  // names in any case
      {"{PGDN}", "E0 7A E0 F0 7A"},
      {"{ctrl+ALT+del}", "14 11 E0 71 E0 F0 71 F0 11 F0 14"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compiled(c.text), c.codes) << c.text;
}

// Modifiers are released in the reverse order of pressing, so 14 11 at the start ends as F0 11 F0
// 14. In {Ctrl++} the first plus separates and the second is the key, whose own Shift nests inside
// Ctrl.
TEST(CompileText, Modifiers) {
  struct Case {
    const char* text;
    const char* codes;
  } cases[] = {
      {"{Ctrl+c}", "14 21 F0 21 F0 14"},
      {"{Ctrl+C}", "14 21 F0 21 F0 14"},  // a letter names its key
      {"{Alt+F4}", "11 0C F0 0C F0 11"},
      {"{Shift+Tab}", "12 0D F0 0D F0 12"},
      {"{Shift+a}", "12 1C F0 1C F0 12"},
      {"{Ctrl+Alt+Del}", "14 11 E0 71 E0 F0 71 F0 11 F0 14"},
      {"{Ctrl+1}", "14 16 F0 16 F0 14"},
      {"{Ctrl++}", "14 12 55 F0 55 F0 12 F0 14"},  // + still needs its Shift
      {"{Shift+!}", "12 16 F0 16 F0 12"},          // and gets it once
  };
  for (const Case& c : cases) EXPECT_EQ(Compiled(c.text), c.codes) << c.text;
}

// The column for a bad {Name} is that of its opening brace: 3 for "ab{Foo}". A close misspelling
// gets a suggestion, while a name with no near match, such as Foo or Win, gets none.
TEST(CompileText, ErrorsSayWhere) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"ab{Foo}", "error at 3: unknown key name {Foo}"},
      {"{Entr}", "error at 1: unknown key name {Entr}; did you mean {Enter}?"},
      {"{Ctrl+Entre}", "error at 1: unknown key name {Ctrl+Entre}; did you mean {Enter}?"},
      {"{Ctlr+a}", "error at 1: unknown modifier \"Ctlr\"; did you mean 'Ctrl'?"},
      {"{}", "error at 1: unknown key name {}"},
      {"x{Enter", "error at 2: a { without its }"},
      {"{Win+a}", "error at 1: unknown modifier \"Win\""},
      {"{Ctrl+}", "error at 1: unknown key name {Ctrl+}"},
      {"{Ctrl+é}", "error at 1: unknown key name {Ctrl+é}"},
      {"caf\u00e9!", "error at 4: no key of a U.S. keyboard types \"\u00e9\""},
      {"a\tb", "error at 2: no key of a U.S. keyboard types the control character 0x09"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compiled(c.text), c.error) << c.text;
}

TEST(CompileText, AtMost64Codes) {
  // 21 letters are 63 codes; the 22nd goes past 64 at its column.
  EXPECT_TRUE(CompileText(std::string(21, 'a')).ok());
  // The first 21 letters fill 63 codes and "b" needs three more, 66 in all.
  const CompiledText over = CompileText(std::string(21, 'a') + "b");
  EXPECT_EQ(over.error, "more than 64 codes");
  EXPECT_EQ(over.column, 22);
  // A failed compile returns no codes at all, not the 63 that fitted.
  EXPECT_TRUE(over.codes.empty());
  // A shifted letter is 6 codes: 10 fit in 60, and "a" then makes 63.
  EXPECT_TRUE(CompileText(std::string(10, 'A') + "a").ok());
}

TEST(ParseCodes, HexBytes) {
  EXPECT_EQ(CodesToHex(ParseCodes("12 1c F0 1C  f0 12").codes), "12 1C F0 1C F0 12");
  // A single digit counts as a whole byte, and a tab separates as a blank does.
  EXPECT_EQ(CodesToHex(ParseCodes(" 5 E0\t7 ").codes), "05 E0 07");
  EXPECT_TRUE(ParseCodes("").ok());
  // The column is where the bad token starts, not its bad digit: "12 " takes three characters, so
  // "1CX" is at 4.
  const CompiledText bad = ParseCodes("12 1CX F0");
  EXPECT_EQ(bad.error, "\"1CX\" is not a byte in hexadecimal");
  EXPECT_EQ(bad.column, 4);
  EXPECT_EQ(ParseCodes("12 G").column, 4);
  std::string sixty_five;
  for (int i = 0; i < 65; ++i) sixty_five += "1C ";
  EXPECT_EQ(ParseCodes(sixty_five).error, "more than 64 codes");
  // Each code takes three characters here, so 64 of them fill 192 and the 65th starts at 193.
  EXPECT_EQ(ParseCodes(sixty_five).column, 193);
  // Dropping the first "1C " leaves exactly 64 codes, which the limit still allows.
  EXPECT_TRUE(ParseCodes(sixty_five.substr(3)).ok());
}

}  // namespace
}  // namespace tq780::layout

namespace tq780::layout {
namespace {

// A text can only come back unchanged if it is spelled the way CodesToText writes it. Both " " and
// "{Space}" compile to 29 F0 29, for example, so only one of them can survive the round trip; new
// rows must use the form it returns.
TEST(CodesToText, GivesTheTextThatTypesExactlyTheCodes) {
  for (const char* text : {"TAX{Enter}", "a b{{c}", "Hello, World!", "{Ctrl+z}{F5}{PgDn}", ""}) {
    const CompiledText compiled = CompileText(text);
    ASSERT_TRUE(compiled.ok()) << text;
    // The explicit optional matters for the last row: no codes must give an empty text, which is
    // different from nullopt.
    EXPECT_EQ(CodesToText(compiled.codes), std::optional<std::string>(text));
  }
  // Codes that no text types have no text form.
  const std::vector<std::vector<uint8_t>> untypable = {
      {0x12},                                            // Shift pressed, never let go
      {0x1C, 0xF0},                                      // a break without its code
      {0x12, 0x1C, 0xF0, 0x1C},                          // A under a Shift that stays down
      {0xE1, 0x14, 0x77, 0xE1, 0xF0, 0x14, 0xF0, 0x77},  // Pause: no name in text
  };
  for (const auto& codes : untypable)
    EXPECT_EQ(CodesToText(codes), std::nullopt) << CodesToHex(codes);
}

}  // namespace
}  // namespace tq780::layout
