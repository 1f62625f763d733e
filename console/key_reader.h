// The key input as the console's screens read it. Menus take one character at a time, so the
// second character of a key that gives two (0 and an extended code) is kept here for
// whichever screen reads next. Every wait for a key draws the screen first.
#pragma once

#include <string>

#include "console/key_input.h"
#include "console/screen.h"

namespace tq780::console {

class KeyReader {
 public:
  KeyReader(KeyInput& input, Screen& screen) : input_(input), screen_(screen) {}
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  // The key input itself, for reads that pass by a half-read key (a line typed, a capture).
  KeyInput& input() { return input_; }

  // One character, waiting for a key; 0..255.
  int ReadChar();

  // One whole key: the rest of a half-read key when one is left, else the next key.
  std::string NextKey();

  // Waits for one key, whatever it is; a half-read key counts as the key.
  void WaitForKey();

  // Drops the rest of a half-read key and every key waiting in the input.
  void Flush();

  bool HalfRead() const { return !rest_.empty(); }

 private:
  KeyInput& input_;
  Screen& screen_;
  std::string rest_;  // what is left of a key taken one character at a time
};

// Drops every key waiting in the input.
void FlushKeyboard(KeyInput& keys);

}  // namespace tq780::console
