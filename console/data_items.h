// The item format of the console's table files (MAKE.DAT, BREAK.DAT): items separated by
// commas or line ends, each a number written in decimal, as &H hexadecimal or &O octal.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace tq780::console {

struct ItemValue {
  std::int16_t value = 0;
  bool overflow = false;  // the number does not fit -32768..32767
};

// The value of one item's text: leading blanks skipped; decimal digits with an optional sign
// and fraction (rounded to the nearest whole number, halves away from zero), or hexadecimal
// digits after &H, octal after &O. Text that does not begin with a number, and an empty
// item, give 0. Whatever follows the number is ignored.
ItemValue ParseItem(std::string_view text);

// Reads items one after the other from a stream. Blanks and line ends before an item are
// skipped, so items run on across lines and blank lines add none; two commas in a row hold
// an empty item. A Ctrl-Z (the old end-of-file mark) ends the file.
class ItemReader {
 public:
  explicit ItemReader(std::istream& in) : in_(in) {}

  // True when nothing but blanks and line ends is left.
  bool AtEnd();
  // The next item's text, without its separator. Only the first 1000 characters are kept.
  std::string Next();

  int line() const { return itemLine_; }  // line of the item read last, from 1
  int count() const { return count_; }    // items read so far

 private:
  void SkipSpace();

  std::istream& in_;
  int lineNow_ = 1;
  int itemLine_ = 0;
  int count_ = 0;
};

}  // namespace tq780::console
