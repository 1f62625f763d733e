/*
 * Turns the text of a COD file into a table of 256 numbers. ReadCodFile loads the file under a
 * size limit and passes its text to ParseCod, which cuts it into items at the separators and has
 * ParseItem turn each into a 16-bit value. The numbers collect in a local table that is copied out
 * only when complete, so a failure leaves the caller's table alone. A failed read is told twice:
 * in a status text of fixed width and, if wanted, in a longer problem text.
 */
#include "keyboard/cod_file.h"

#include <cctype>
#include <filesystem>
#include <sstream>

#include "protocol/input_file.h"
#include "protocol/printable.h"

namespace tq780::keyboard {
namespace {

constexpr std::size_t kStatusWidth = 21;  // row 25 from column 60 to the last column
constexpr std::size_t kLongestItem = 32;  // no number is longer; guards against junk

bool IsSeparator(int ch) {
  return ch == ',' || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

bool ParseItem(const std::string& item, std::int16_t* out) {
  std::size_t i = 0;
  long v = 0;
  // At least one digit has to follow the prefix: "&H" alone falls through to the decimal branch
  // and fails there at the '&'.
  if (item.size() > 2 && item[0] == '&' && (item[1] == 'H' || item[1] == 'h')) {
    for (i = 2; i < item.size(); ++i) {
      const char ch = item[i];
      int digit;
      if (ch >= '0' && ch <= '9') {
        digit = ch - '0';
      } else if (ch >= 'A' && ch <= 'F') {
        digit = ch - 'A' + 10;
      } else if (ch >= 'a' && ch <= 'f') {
        digit = ch - 'a' + 10;
      } else {
        return false;
      }
      v = v * 16 + digit;
      // Checked after every digit, so v cannot overflow however long the item is; leading zeros do
      // no harm.
      if (v > 0xFFFF) return false;
    }
    *out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return true;
  }
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  if (i == item.size()) return false;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return false;
    v = v * 10 + (item[i] - '0');
    // 32768 may pass here because "-32768" is valid; without the minus it is refused after the
    // loop.
    if (v > 32768) return false;
  }
  if (negative) v = -v;
  if (v > 32767) return false;
  *out = static_cast<std::int16_t>(v);
  return true;
}

std::string StatusText(std::string_view word, const std::string& path) {
  std::string text = std::string(word) + " " + std::filesystem::path(path).filename().string();
  // Pads or cuts to the width: "SHORT TQ780-GR.COD" has 18 characters and gets 3 blanks, while a
  // longer name loses its tail.
  text.resize(kStatusWidth, ' ');
  return text;
}

}  // namespace

CodError ParseCod(std::istream& in, CodTable* table, std::string* problem) {
  CodTable read{};
  int count = 0;
  std::string item;
  while (count < kCodNumbers) {
    const int ch = in.get();
    if (ch != std::char_traits<char>::eof() && !IsSeparator(ch)) {
      if (item.size() >= kLongestItem) {
        *problem = "ITEM " + std::to_string(count + 1) + " IS NOT A NUMBER";
        return CodError::kNotANumber;
      }
      item.push_back(static_cast<char>(ch));
      continue;
    }
    // A run of separators yields empty items, which are skipped: "1,,2" holds two numbers, not
    // three.
    if (!item.empty()) {
      if (!ParseItem(item, &read[count])) {
        *problem = "ITEM " + std::to_string(count + 1) + " IS NOT A NUMBER: " + Printable(item);
        return CodError::kNotANumber;
      }
      ++count;
      item.clear();
    }
    // Tested only after the item is handled, so a last number with no separator behind it still
    // counts.
    if (ch == std::char_traits<char>::eof()) break;
  }
  if (count < kCodNumbers) {
    *problem =
        "HOLDS " + std::to_string(count) + " NUMBERS, " + std::to_string(kCodNumbers) + " NEEDED";
    return CodError::kShort;
  }
  *table = read;
  return CodError::kNone;
}

CodError ParseCod(std::string_view text, CodTable* table, std::string* problem) {
  std::istringstream in{std::string(text)};
  return ParseCod(in, table, problem);
}

bool ReadCodFile(const std::string& path, CodTable* table, std::string* status,
                 std::string* problem) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::string what;
  const FileRead file = ReadRegularFile(path, kDataFileLimit);
  if (file.result == FileRead::kMissing) {
    *status = StatusText("MISSING", path);
    // The console looked in three folders; the row it has names them all.
    if (problem) *problem = name + ": NOT IN THE WORKING, USER OR INSTALLED DATA";
    return false;
  }
  if (file.result != FileRead::kOk) {
    // A FIFO, a device or a folder is refused unread, as is a file no table can fill.
    *status = StatusText("BAD FILE", path);
    if (problem) {
      std::string said = " CANNOT BE READ";
      if (file.result == FileRead::kNotRegular) said = " IS NOT A REGULAR FILE";
      if (file.result == FileRead::kTooLarge) said = " IS " + file.reason;
      // Only the reason is put in capitals; the file name keeps its case. The cast is needed
      // because toupper is undefined for negative char values.
      for (char& ch : said) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      *problem = name + said;
    }
    return false;
  }
  // ParseCod writes its problem text without a null check, so it gets the local string and the
  // caller's `problem` may be null.
  const CodError error = ParseCod(file.text, table, &what);
  if (error == CodError::kNone) return true;
  // An item that is no number is a bad file; too few numbers is short.
  *status = StatusText(error == CodError::kShort ? "SHORT" : "BAD FILE", path);
  if (problem) *problem = name + ": " + what;
  return false;
}

}  // namespace tq780::keyboard
