/*
 * Hands out key input one character at a time from c.typeAhead, which keeps what is left of the
 * last key read.
 */
#include "console/read_char.h"

namespace tq780::console {

int ReadChar(Console& c) {
  while (c.typeAhead.empty()) {
    c.screen.Present();
    c.typeAhead = c.keys.ReadKey(true);
  }
  // Through unsigned char, codes above 127 stay positive.
  const int ch = static_cast<unsigned char>(c.typeAhead.front());
  c.typeAhead.erase(0, 1);
  return ch;
}

void WaitForKey(Console& c) {
  if (!c.typeAhead.empty()) {
    c.typeAhead.clear();
    return;
  }
  c.screen.Present();
  while (c.keys.ReadKey(true).empty()) {
  }
}

}  // namespace tq780::console
