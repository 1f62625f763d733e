// tq780-sim: looks at or resets the simulated keyboard's memory (TQ780_SIM_STATE), and
// presses its keys for the program that holds it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/keyboard_lock.h"
#include "device/link_select.h"
#include "device/sim_keyboard.h"
#include "device/sim_press_command.h"
#include "protocol/printable.h"
#include "protocol/stop_signals.h"

int main(int argc, char** argv) {
  tq780::InstallStopPolicy();  // a save of the state stopped half-way leaves no file behind
  // Without a command the text is empty, which counts as a call for help below.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--version") {
    std::printf("tq780-sim %s\n", TQ780_VERSION);
    return 0;
  }
  // The command's own words start after the program name and "press". A command that matched here
  // means argc is at least 2, so the count cannot be negative.
  if (command == "press") return tq780::sim::PressCommand(argc - 2, argv + 2);
  if (command == "swipe") return tq780::sim::SwipeCommand(argc - 2, argv + 2);
  const bool help = command.empty() || command == "help" || command == "--help";
  const std::string path = command == "show" || command == "reset" ? tq780::SimStatePath() : "";
  // An empty path has two meanings. With TQ780_SIM_STATE set but empty, the keyboard is memory
  // only, which show and reset handle below. With the variable unset, no place for the file was
  // found, and that is an error.
  if (path.empty() && !std::getenv("TQ780_SIM_STATE") &&
      (command == "show" || command == "reset")) {
    std::fprintf(stderr,
                 "tq780-sim: this account has no home folder for the simulated keyboard's "
                 "memory: set XDG_STATE_HOME or TQ780_SIM_STATE\n");
    return 1;
  }
  if (command == "show") {
    if (path.empty()) {
      std::printf("TQ780_SIM_STATE is empty: the simulated keyboard keeps no memory file.\n");
      return 0;
    }
    std::string error;
    // Reads without the keyboard's lock, so the memory can be shown while another program holds
    // the keyboard; changes still in the journal are included.
    auto memory = tq780::sim::LoadMemory(path, &error);
    if (!memory) {
      std::fprintf(stderr, "tq780-sim: %s\n", tq780::PrintableMessage(error).c_str());
      return 1;
    }
    std::printf("Simulated keyboard %s\n%s", tq780::Printable(path).c_str(),
                tq780::sim::DescribeMemory(*memory).c_str());
    return 0;
  }
  if (command == "reset") {
    // A keyboard without a file has nothing stored to reset, so this counts as done.
    if (path.empty()) return 0;
    std::string error;
    // Not under a program's transfer: what it journals after the reset would be lost.
    tq780::KeyboardLock lock;
    // The order matters: the save runs only once the lock is held, and the lock lasts until this
    // block is left. Whichever step fails has filled `error`. SaveMemory also removes the journal,
    // so no old change is applied to the new keyboard.
    if (!lock.Acquire(tq780::StateLockPath(path), "the simulated keyboard " + path, &error) ||
        !tq780::sim::SaveMemory(tq780::sim::NewKeyboardMemory(), path, &error)) {
      std::fprintf(stderr, "tq780-sim: %s\n", tq780::PrintableMessage(error).c_str());
      return 1;
    }
    std::printf("Simulated keyboard %s is a new keyboard.\n", tq780::Printable(path).c_str());
    return 0;
  }
  // Three cases are told apart: the variable unset, set to a path, and set but empty.
  const char* state = std::getenv("TQ780_SIM_STATE");
  const std::string inForce = !state   ? "the default"
                              : *state ? std::string(state) + " (TQ780_SIM_STATE)"
                                       : "none (TQ780_SIM_STATE is empty: memory only)";
  std::fprintf(
      help ? stdout : stderr,
      "usage: tq780-sim show | reset | press N [N...] | swipe TRACK... | --help | --version\n"
      "  show   prints the simulated keyboard's memory\n"
      "  reset  gives a new keyboard (empty keys)\n"
      "  press  presses keys N..: each sends its stored codes to the program that\n"
      "         holds the keyboard (tq780 verify)\n"
      "  swipe  swipes a card with these tracks through the keyboard's reader\n"
      "The memory file is TQ780_SIM_STATE, by default %s.\n"
      "In force: %s.\n",
      tq780::Printable(tq780::DefaultSimStatePath()).c_str(), tq780::Printable(inForce).c_str());
  // Help that was asked for goes to stdout with status 0; an unknown command gets the same text on
  // stderr with status 2.
  return help ? 0 : 2;
}
