#include "keyboard/position_code_file.h"

#include <cctype>
#include <iterator>
#include <sstream>

#include "protocol/input_file.h"
#include "protocol/numbers.h"
#include "protocol/saved_file.h"

namespace tq780::keyboard {
namespace {

bool IsSeparator(int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }

// The items of the file, each checked; the codes are stored only when all are good.
void Parse(std::istream& in, PositionCodes* codes, PositionFileRead& r) {
  PositionCodes read = *codes;
  std::istreambuf_iterator<char> it(in), end;
  if (it == end) {
    r.error = in.bad() ? PositionFileError::kUnreadable : PositionFileError::kEmpty;
    return;
  }
  while (it != end) {
    const int ch = static_cast<unsigned char>(*it);
    if (IsSeparator(ch)) {
      ++it;
      continue;
    }
    // One item: an optional sign and the digits, up to the next separator.
    bool negative = false;
    if (ch == '-' || ch == '+') {
      negative = ch == '-';
      ++it;
    }
    long value = 0;
    int digits = 0;
    while (it != end && IsDigit(static_cast<unsigned char>(*it))) {
      if (value <= 255) value = value * 10 + (*it - '0');
      ++digits;
      ++it;
    }
    if (digits == 0 || (it != end && !IsSeparator(static_cast<unsigned char>(*it)))) {
      r.error = PositionFileError::kNotNumbers;
      return;
    }
    if (value > 255 || (negative && value != 0)) {
      r.error = PositionFileError::kOutOfRange;
      return;
    }
    if (r.numbers < kPositionCount)
      read[static_cast<std::size_t>(r.numbers)] = static_cast<int>(value);
    ++r.numbers;
  }
  if (in.bad()) {
    r.error = PositionFileError::kUnreadable;
    return;
  }
  if (r.numbers < kPositionCount) {
    r.error = PositionFileError::kTooFew;
    return;
  }
  *codes = read;
}

}  // namespace

PositionFileRead ReadPositionCodeFile(const std::string& path, PositionCodes* codes) {
  PositionFileRead r;
  // A folder, a FIFO or a device is no file of numbers, and reading one hangs or never
  // ends; it is refused unread, as is a file larger than any list of codes.
  const FileRead file = ReadRegularFile(path, kDataFileLimit);
  if (file.result == FileRead::kMissing) {
    r.error = PositionFileError::kMissing;
    return r;
  }
  if (file.result != FileRead::kOk) {
    r.error = PositionFileError::kUnreadable;
    r.reason = file.reason;
    return r;
  }
  std::istringstream in(file.text);
  try {
    Parse(in, codes, r);
  } catch (const std::ios_base::failure&) {
    r.error = PositionFileError::kUnreadable;
  }
  return r;
}

bool WritePositionCodeFile(const std::string& path, const PositionCodes& codes, int count) {
  std::string text;
  for (int p = 0; p < count && p < kPositionRoom; ++p) {
    text += FormatNumber(codes[static_cast<std::size_t>(p)]) + "\r\n";
  }
  RemoveStaleTempFiles(path);  // left by a run that was killed while it wrote
  return ReplaceFile(path, text, nullptr);
}

std::string DescribePositionFileError(const std::string& name, const PositionFileRead& read) {
  switch (read.error) {
    case PositionFileError::kNone:
      return name + " READ";
    case PositionFileError::kMissing:
      return name + " NOT FOUND";
    case PositionFileError::kEmpty:
      return name + " IS EMPTY";
    case PositionFileError::kUnreadable: {
      // Why, when the reader said so: a folder or a file too large is fixed otherwise.
      std::string why = read.reason.empty() ? "" : ": " + read.reason;
      for (char& ch : why) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return name + " CANNOT BE READ" + why;
    }
    case PositionFileError::kNotNumbers:
      return name + ": ITEM " + std::to_string(read.numbers + 1) +
             " IS NOT A WHOLE NUMBER (A KEY MAP FILE?)";
    case PositionFileError::kOutOfRange:
      return name + ": NUMBER " + std::to_string(read.numbers + 1) + " IS NOT 0..255";
    case PositionFileError::kTooFew:
      return name + " HOLDS " + std::to_string(read.numbers) + " NUMBERS, " +
             std::to_string(kPositionCount) + " NEEDED";
  }
  return name;
}

}  // namespace tq780::keyboard
