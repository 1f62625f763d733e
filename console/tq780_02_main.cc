// tq780-02, the console programming utility: start-up on the data files of the working
// folder, then the main menu on the terminal, over the link TQ780_LINK chooses.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/keystroke_select.h"
#include "console/program_end.h"
#include "console/screens.h"
#include "console/startup.h"
#include "console/terminal.h"
#include "console/terminal_title.h"
#include "device/link_select.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tq780-02: %s\n", message.c_str());
  return 1;
}

// "PROGRAM OK" reads the same on the simulated keyboard as on a real one: the link is named
// in the terminal's title while the screen is up, and once more when a run of the screens
// ends.
struct LinkAtEnd {
  std::string name;
  ~LinkAtEnd() { std::fprintf(stderr, "tq780-02: link: %s\n", name.c_str()); }
};

struct LinkInTitle {
  explicit LinkInTitle(const std::string& name) {
    tq780::console::PushTerminalTitle(stdout, "TQ780-02 \u2014 " + name);
  }
  ~LinkInTitle() { tq780::console::PopTerminalTitle(stdout); }
};

void LeaveScreenText(const tq780::Screen& screen) {
  const std::string text = tq780::console::LastScreenText(screen);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main() {
  using namespace tq780::console;
  // Nothing touches the terminal before the link and the data files are known to be good.
  tq780::LinkChoice link = tq780::OpenLinkFromEnv();
  if (!link.port) return Fail(link.error);

  Terminal terminal;
  Console c(*link.port, terminal);
  std::string error;
  const auto keystrokes = OpenKeystrokeSource(link.sim, terminal, &error);
  if (!keystrokes) return Fail(error);
  c.keystrokes = keystrokes.get();
  const StartupResult start = StartUp(c, ".");
  if (!start.ok) {
    if (!start.message.empty()) return Fail(start.message);
    if (::isatty(STDOUT_FILENO)) std::fputc('\a', stdout);
    LeaveScreenText(c.screen);
    return 1;
  }

  const LinkInTitle title(link.name);
  if (!terminal.Open(c.screen, &error)) return Fail(error);
  const LinkAtEnd atEnd{link.name};
  int status = 0;
  try {
    RunMainMenu(c);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& e) {
    terminal.Close();
    return Fail(std::string("fatal error: ") + e.what());
  }
  terminal.Close();
  LeaveScreenText(c.screen);
  return status;
}
