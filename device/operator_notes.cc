/*
 * Prints each operator note to standard error, then hands it to the program's own hook.
 */
#include "device/operator_notes.h"

#include <cerrno>
#include <cstdio>

extern "C" void tq780_show_note(const char*) __attribute__((weak));

namespace tq780 {

void TellOperator(const std::string& note) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, note.c_str());
  // An undefined weak function has a null address.
  if (tq780_show_note) tq780_show_note(note.c_str());
}

}  // namespace tq780
