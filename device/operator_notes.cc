#include "device/operator_notes.h"

#include <cerrno>
#include <cstdio>

namespace tq780 {
namespace {

NoteShower& Shower() {
  static NoteShower shower;
  return shower;
}

}  // namespace

void ShowNotesWith(NoteShower shower) { Shower() = std::move(shower); }

void TellOperator(const std::string& note) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, note.c_str());
  if (Shower()) Shower()(note);
}

}  // namespace tq780
