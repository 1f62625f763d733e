#include "console/terminal_title.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "protocol/printable.h"

namespace tq780::console {
namespace {

bool HasTitle(std::FILE* out) {
  const char* term = std::getenv("TERM");
  return ::isatty(::fileno(out)) && term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void PushTerminalTitle(std::FILE* out, const std::string& title) {
  if (!HasTitle(out)) return;
  // Control characters (C1 ones too) would end the sequence early or start another.
  const std::string shown = Printable(title);
  // Ended by ST rather than BEL, which a terminal without titles would sound.
  std::fprintf(out, "\033[22;2t\033]2;%s\033\\", shown.c_str());
  std::fflush(out);
}

void PopTerminalTitle(std::FILE* out) {
  if (!HasTitle(out)) return;
  std::fputs("\033[23;2t", out);
  std::fflush(out);
}

}  // namespace tq780::console
