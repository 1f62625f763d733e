/*
 * Serves keys whole or one character at a time; what ReadChar leaves in rest_ is used up before
 * the input is asked again.
 */
#include "console/key_reader.h"

#include <utility>

namespace tq780::console {

int KeyReader::ReadChar() {
  while (rest_.empty()) {
    screen_.Present();
    rest_ = input_.ReadKey(true);
  }
  // Without the cast, a character above 127 would come out negative where char is signed.
  const int ch = static_cast<unsigned char>(rest_.front());
  rest_.erase(0, 1);
  return ch;
}

std::string KeyReader::NextKey() {
  if (!rest_.empty()) return std::exchange(rest_, std::string());
  screen_.Present();
  for (;;) {
    std::string key = input_.ReadKey(true);
    if (!key.empty()) return key;
  }
}

void KeyReader::WaitForKey() {
  if (!rest_.empty()) {
    rest_.clear();
    return;
  }
  screen_.Present();
  while (input_.ReadKey(true).empty()) {
  }
}

void KeyReader::Flush() {
  FlushKeyboard(input_);
  rest_.clear();
}

void FlushKeyboard(KeyInput& keys) {
  while (!keys.ReadKey(false).empty()) {
  }
}

}  // namespace tq780::console
