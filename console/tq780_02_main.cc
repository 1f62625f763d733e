// tq780-02, the console programming utility: start-up on its data files (the working folder
// first), then the main menu on the terminal, over the link TQ780_LINK chooses.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/keystroke_select.h"
#include "console/last_screen_text.h"
#include "console/screens.h"
#include "console/startup.h"
#include "console/terminal.h"
#include "console/terminal_title.h"
#include "device/link_config.h"
#include "device/link_select.h"
#include "device/operator_notes.h"
#include "keyboard/data_files.h"
#include "protocol/printable.h"
#include "protocol/stop_signals.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tq780-02: %s\n", tq780::PrintableMessage(message).c_str());
  return 1;
}

// "PROGRAM OK" reads the same on the simulated keyboard as on a real one: the link is named
// in the terminal's title while the screen is up, and once more when a run of the screens
// ends.
struct LinkAtEnd {
  std::string name;
  ~LinkAtEnd() {
    std::fprintf(stderr, "tq780-02: link: %s\n", tq780::PrintableMessage(name).c_str());
  }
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

tq780::Screen* g_noteScreen = nullptr;  // while the screen is up

// A note of the link on rows 22 and 23, where the screens keep their prompts' answers; the
// cursor stays where the screen had it.
void ShowNote(tq780::Screen& screen, const std::string& note) {
  const int row = screen.cursorRow(), col = screen.cursorCol();
  constexpr std::size_t kWidth = tq780::Screen::kCols;
  for (int line = 0; line < 2; ++line) {
    const std::size_t at = static_cast<std::size_t>(line) * kWidth;
    std::string part = at < note.size() ? note.substr(at, kWidth) : "";
    part.resize(kWidth, ' ');
    screen.WriteAt(22 + line, 1, part);
  }
  screen.Locate(row, col);
}

}  // namespace

extern "C" void tq780_show_note(const char* note) {
  if (g_noteScreen) ShowNote(*g_noteScreen, note);
}

namespace {

constexpr const char kUsage[] =
    "usage: tq780-02 [--help | --version]\n"
    "The console programming utility of the TQ780 keyboard: a full-screen program on this\n"
    "terminal (80 x 25 or larger). Data files are read from the working folder, else from\n"
    "$XDG_DATA_HOME/tq780 (~/.local/share/tq780), else from the installed share/tq780; key\n"
    "maps and position codes are written to the working folder. TQ780_LINK or the\n"
    "configuration file chooses the keyboard (else the simulated one). See tq780-02(1).\n";

// Only --help and --version are taken: the program is otherwise driven from its screens.
// The result is the exit status, or -1 to run.
int Arguments(int argc, char** argv) {
  if (argc < 2) return -1;
  const char* a = argv[1];
  if (argc == 2 && (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && !std::strcmp(a, "--version")) {
    std::puts("tq780-02 " TQ780_VERSION);
    return 0;
  }
  std::fprintf(stderr, "tq780-02: unknown argument '%s'\n%s", a, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // One stop policy for the process: the terminal registers its restore with it.
  tq780::InstallStopPolicy();
  using namespace tq780::console;
  if (const int status = Arguments(argc, argv); status >= 0) return status;
  // Nothing touches the terminal before the link and the data files are known to be good.
  tq780::LinkChoice choice = tq780::OpenLinkFromEnv();
  if (!choice.link) return Fail(choice.error);
  tq780::Link& link = *choice.link;

  Terminal terminal;
  Console c(link.port(), terminal);
  std::string error;
  const auto keystrokes = OpenKeystrokeSource(link.typing(), terminal, &error);
  if (!keystrokes) return Fail(error);
  c.dataFolders = tq780::keyboard::DataFoldersFromEnvironment();
  std::string ignored;  // the link was opened above, so its value reads as well
  c.ledgerLink = tq780::ResolveLinkValue(std::nullopt, &ignored);
  Screens screens;
  screens.keystrokes.source = keystrokes.get();
  const StartupResult start = StartUp(c, screens);
  if (!start.ok) {
    if (!start.message.empty()) return Fail(start.message);
    if (::isatty(STDOUT_FILENO)) std::fputc('\a', stdout);
    LeaveScreenText(c.screen);
    return 1;
  }

  const LinkInTitle title(link.name());
  if (!terminal.Open(c.screen, &error)) return Fail(error);
  const LinkAtEnd atEnd{link.name()};
  // Standard error is held while the screen is up: what the link has to say goes on it too.
  g_noteScreen = &c.screen;
  try {
    RunMainMenu(c, screens);
  } catch (const std::exception& e) {
    g_noteScreen = nullptr;
    terminal.Close();
    return Fail(std::string("fatal error: ") + e.what());
  }
  g_noteScreen = nullptr;
  terminal.Close();
  LeaveScreenText(c.screen);
  return 0;
}
