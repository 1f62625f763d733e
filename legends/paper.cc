/*
 * Parsing tries the two fixed names first, on a lower-cased copy of the text, and only then splits
 * at the first 'x' into two figures that must each be consumed whole.
 */
#include "legends/paper.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace tq780::legends {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower takes an int in the range of unsigned char, so a negative char must be converted
  // first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A positive millimetre figure such as "100" or "62.5", and nothing after it.
std::optional<double> Millimetres(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  // from_chars also reads "nan" and "inf" without an error, so they are turned away here.
  if (!std::isfinite(value) || value <= 0) return {};
  return value;
}

}  // namespace

Paper A4Paper() { return Paper{210.0, 297.0, true, "a4"}; }
Paper LetterPaper() { return Paper{215.9, 279.4, true, "letter"}; }

std::optional<Paper> ParsePaper(std::string_view text) {
  const std::string name = Lower(text);
  if (name == "a4") return A4Paper();
  if (name == "letter") return LetterPaper();
  // "62.5X29" is lower-cased by now and splits at index 4.
  const size_t x = name.find('x');
  if (x == std::string::npos) return {};
  const auto width = Millimetres(std::string_view(name).substr(0, x));
  const auto height = Millimetres(std::string_view(name).substr(x + 1));
  if (!width || !height) return {};
  return Paper{*width, *height, false, name};
}

}  // namespace tq780::legends
