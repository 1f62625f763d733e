// tq780-sim press N [N...] and swipe TRACK..: the simulated keyboard's keys pressed and its
// card reader used, as the program that holds the keyboard hears them.
#pragma once

namespace tq780::sim {

// `keys` are the command's words after "press". Returns the exit status: 0 sent, 1 nobody
// listens or the memory cannot be read, 2 a word that is no key.
int PressCommand(int count, char** keys);

// tq780-sim swipe TRACK..: a card swiped through the reader, its tracks framed and typed as
// the keyboard's memory says (sentinels, carriage return, character table).
int SwipeCommand(int count, char** tracks);

}  // namespace tq780::sim
