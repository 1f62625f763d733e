// The position-code file: TQ780.KEY as the key press test and the manufacture run keep it,
// whole numbers as text, one per line in the console number format followed by CR LF
// (" 96 \r\n"). The first 84 numbers are the codes of positions 0 to 83. The key-code editor
// keeps a binary key map under the same name; such a file is refused here, never read as
// codes.
#pragma once

#include <array>
#include <string>

namespace tq780::keyboard {

inline constexpr const char* kPositionCodeFile = "TQ780.KEY";
inline constexpr int kPositionCount = 84;
inline constexpr int kPositionRoom = 128;
inline constexpr int kNoKeyCode = 0x60;

using PositionCodes = std::array<int, kPositionRoom>;

enum class PositionFileError {
  kNone,
  kMissing,
  kEmpty,
  kUnreadable,
  kNotNumbers,  // an item that is no whole number: not the text form (a binary key map)
  kOutOfRange,  // a number outside 0..255
  kTooFew,      // fewer than 84 numbers
};

struct PositionFileRead {
  PositionFileError error = PositionFileError::kNone;
  int numbers = 0;     // whole numbers read before the end or the fault
  std::string reason;  // why an unreadable file was refused ("larger than 1 MiB"), if known
};

// Reads the file at `path`. It is the text form when it holds at least 84 whole numbers,
// each 0..255, separated by blanks and line ends, and nothing else. Only then are the first
// 84 numbers stored in positions 0..83 of `codes`; otherwise `codes` is left as it was.
PositionFileRead ReadPositionCodeFile(const std::string& path, PositionCodes* codes);

// Writes `count` numbers from position 0 on, each as " 96 \r\n", into a new file that
// replaces the old one whole. Returns false, the old file untouched, when it could not be
// written.
bool WritePositionCodeFile(const std::string& path, const PositionCodes& codes, int count);

// Why the file cannot be used, for the operator: names the file ("TQ780.KEY IS EMPTY").
std::string DescribePositionFileError(const std::string& name, const PositionFileRead& read);

}  // namespace tq780::keyboard
