// tq780-sim press N [N...]: the simulated keyboard's keys pressed, as the program that holds
// the keyboard hears them.
#pragma once

namespace tq780::sim {

// `keys` are the command's words after "press". Returns the exit status: 0 sent, 1 nobody
// listens or the memory cannot be read, 2 a word that is no key.
int PressCommand(int count, char** keys);

}  // namespace tq780::sim
