#include "console/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/terminal_keys.h"
#include "protocol/stop_signals.h"

namespace tq780::console {
namespace {

// What a signal handler needs to give the terminal back, prepared while it is open: only
// write and tcsetattr are used there, both safe in a handler.
struct Restore {
  volatile std::sig_atomic_t active = 0;
  int inFd = -1, outFd = -1;
  termios modes{};
  char text[256] = {};  // leave the full-screen mode, show the cursor, plain attributes
  std::size_t length = 0;
  int errHeld = -1;   // where standard error goes meanwhile
  int errSaved = -1;  // the standard error to give back
};
Restore g_restore;
Terminal* g_open = nullptr;  // for exit()

void AppendCap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(s);
  if (g_restore.length + n >= sizeof g_restore.text) return;
  std::memcpy(g_restore.text + g_restore.length, s, n);
  g_restore.length += n;
}

// Messages on standard error while the screen is taken over would scroll and garble it (the
// simulated keyboard's, say): they are kept in a file and written out once the terminal is
// given back. Standard error that is no terminal gets them at once.
void HoldStandardError() {
  if (!::isatty(STDERR_FILENO)) return;
  std::FILE* f = std::tmpfile();
  if (!f) return;
  const int held = ::dup(fileno(f));
  std::fclose(f);
  const int saved = held < 0 ? -1 : ::dup(STDERR_FILENO);
  if (saved < 0 || ::dup2(held, STDERR_FILENO) < 0) {
    if (held >= 0) ::close(held);
    if (saved >= 0) ::close(saved);
    return;
  }
  g_restore.errHeld = held;
  g_restore.errSaved = saved;
}

// Only calls that are safe in a signal handler.
void ReleaseStandardError() {
  if (g_restore.errSaved < 0) return;
  ::dup2(g_restore.errSaved, STDERR_FILENO);
  ::close(g_restore.errSaved);
  g_restore.errSaved = -1;
  char buf[4096];
  ::lseek(g_restore.errHeld, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(g_restore.errHeld, buf, sizeof buf)) > 0;) {
    [[maybe_unused]] const ssize_t w = ::write(STDERR_FILENO, buf, static_cast<std::size_t>(n));
  }
  ::close(g_restore.errHeld);
  g_restore.errHeld = -1;
}

void RestoreNow() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  if (g_restore.length > 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_restore.outFd, g_restore.text, g_restore.length);
  }
  ::tcsetattr(g_restore.inFd, TCSANOW, &g_restore.modes);
  ReleaseStandardError();
}

void CloseAtExit() {
  if (g_open) g_open->Close();
}

// The terminal's line discipline must not act on keys behind the program's back: Ctrl+S
// and Ctrl+Q would stop and restart the output, Ctrl+Z suspend the program and Ctrl+\ end
// it. Ctrl+C stays a signal, the way out, unless every key is recorded.
void SetKeyModes(int fd, bool everyKeyRecorded) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  if (everyKeyRecorded) {
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  } else {
    t.c_lflag |= ISIG;
  }
  ::tcsetattr(fd, TCSANOW, &t);
  def_prog_mode();  // ncurses restores these modes, not its own idea of them
}

// PC text colours to curses colours (the PC's 1 is blue, curses' 1 is red).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

Terminal::~Terminal() { Close(); }

bool Terminal::Open(Screen& screen, std::string* error, std::FILE* in, std::FILE* out) {
  if (isOpen()) return true;
  in = in ? in : stdin;
  out = out ? out : stdout;
  if (!::isatty(fileno(in)) || !::isatty(fileno(out))) {
    *error = "needs a terminal to run in";
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  termios modes{};
  ::tcgetattr(fileno(in), &modes);
  const char* termName = std::getenv("TERM");
  SCREEN* term = newterm(nullptr, out, in);
  if (term == nullptr) {
    *error = std::string("cannot use the terminal (TERM=") + (termName ? termName : "") + ")";
    return false;
  }
  set_term(term);
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(term);
    *error = std::string("the terminal cannot place the cursor (TERM=") +
             (termName ? termName : "") + ")";
    return false;
  }
  term_ = term;
  screen_ = &screen;
  set_escdelay(25);  // Esc alone is Esc at once
  cbreak();          // Ctrl-C stays a signal
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  inFd_ = fileno(in);
  SetKeyModes(inFd_, false);
  colors_ = has_colors() && start_color() == OK;
  pairs_ = {};
  nextPair_ = 1;
  drawnValid_ = false;
  tooSmall_ = false;
  cursorShown_ = -1;

  g_restore.inFd = fileno(in);
  g_restore.outFd = fileno(out);
  g_restore.modes = modes;
  g_restore.length = 0;
  AppendCap("sgr0");
  AppendCap("cnorm");
  AppendCap("rmkx");
  AppendCap("rmcup");
  g_restore.active = 1;
  HoldStandardError();
  // An ending signal gives the terminal back before the program goes (the program's stop
  // policy runs the hook).
  AddCleanUpHook(RestoreNow);
  static const bool registered = std::atexit(CloseAtExit) == 0;
  (void)registered;
  g_open = this;

  screen.SetPresenter([this] { Present(); });
  screen.SetBeeper([this] { Beep(); });
  screen.MarkAllDirty();
  AskForRoom(out);
  clear();
  Flush();
  return true;
}

// Most terminal emulators open at 80 x 24, one row short: ask once, at start, with the xterm
// window operation (many emulators honour it, the rest ignore it) for room for the screen.
void Terminal::AskForRoom(std::FILE* out) {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (rows >= Screen::kRows && cols >= Screen::kCols) return;
  std::fprintf(out, "\x1b[8;%d;%dt", std::max(rows, Screen::kRows), std::max(cols, Screen::kCols));
  std::fflush(out);
}

void Terminal::Close() {
  if (!isOpen()) return;
  Flush();
  screen_->SetPresenter(nullptr);
  screen_->SetBeeper(nullptr);
  screen_ = nullptr;
  curs_set(1);
  endwin();
  delscreen(static_cast<SCREEN*>(term_));
  term_ = nullptr;
  g_restore.active = 0;
  ReleaseStandardError();
  RemoveCleanUpHook(RestoreNow);
  if (g_open == this) g_open = nullptr;
}

void Terminal::Present() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kPresentInterval && !StatusRowChanged()) return;
  Flush();
}

// The byte link writes its verdict for every attempt on row 25; one that differs from what
// the terminal shows ("Resend", "No Responce") is drawn at once, before the next attempt can
// write over it. The same verdict again changes nothing and waits for the interval.
bool Terminal::StatusRowChanged() const {
  if (!drawnValid_ || tooSmall_) return false;
  constexpr int kStatusRow = Screen::kRows;
  for (int c = 1; c <= Screen::kCols; ++c) {
    if (!(screen_->At(kStatusRow, c) ==
          drawn_[static_cast<std::size_t>((kStatusRow - 1) * Screen::kCols + (c - 1))]))
      return true;
  }
  return false;
}

void Terminal::Flush() {
  if (!isOpen()) return;
  lastDraw_ = std::chrono::steady_clock::now();
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (rows < Screen::kRows || cols < Screen::kCols) {
    ShowTooSmall(rows, cols);
    return;
  }
  if (tooSmall_ || !drawnValid_) {
    tooSmall_ = false;
    erase();
    clearok(curscr, TRUE);
    screen_->MarkAllDirty();
    for (Cell& c : drawn_) c.fg = 0xFF;  // matches no cell
    drawnValid_ = true;
  }
  const std::uint32_t dirty = screen_->TakeDirtyRows();
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (!(dirty & (1u << (r - 1)))) continue;
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = screen_->At(r, c);
      Cell& was = drawn_[static_cast<std::size_t>((r - 1) * Screen::kCols + (c - 1))];
      if (cell == was) continue;
      DrawCell(r, c, cell);
      was = cell;
    }
  }
  const int show = screen_->cursorVisible() ? 1 : 0;
  if (show != cursorShown_) {
    curs_set(show);
    cursorShown_ = show;
  }
  if (show) move(screen_->cursorRow() - 1, screen_->cursorCol() - 1);
  leaveok(stdscr, show ? FALSE : TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::Beep() {
  if (isOpen()) beep();
}

short Terminal::PairFor(int fg, int bg) {
  short& p = pairs_[static_cast<std::size_t>(fg)][static_cast<std::size_t>(bg)];
  if (p == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, kCursesColor[fg], kCursesColor[bg]);
    p = nextPair_++;
  }
  return p;
}

void Terminal::DrawCell(int row, int col, const Cell& cell) {
  std::uint8_t ch = cell.ch;
  int fg = cell.fg & 7, bg = cell.bg & 7;
  if (fg == bg) {  // text in its own background colour shows as nothing
    ch = ' ';
    fg = bg == 7 ? 0 : 7;
  }
  attr_t attr = A_NORMAL;
  short pair = 0;
  if (colors_) {
    pair = PairFor(fg, bg);
    if (pair == 0 && bg != 0) attr = A_REVERSE;  // out of colour pairs
  } else if (bg != 0) {
    attr = A_REVERSE;
  }
  if (unicode_) {
    wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, wc, attr, pair, nullptr);
    mvadd_wch(row - 1, col - 1, &cc);
  } else {
    mvaddch(row - 1, col - 1,
            static_cast<chtype>(static_cast<unsigned char>(Cp437ToAscii(ch))) | attr |
                COLOR_PAIR(pair));
  }
}

void Terminal::ShowTooSmall(int rows, int cols) {
  if (!tooSmall_) {
    tooSmall_ = true;
    drawnValid_ = false;
  }
  erase();
  const std::string text = "The console needs a terminal of at least 80 x 25; this one is " +
                           std::to_string(cols) + " x " + std::to_string(rows) +
                           ". Please make it larger: drag a corner of its window, or set 80 "
                           "columns and 25 rows in the terminal's preferences. The screen "
                           "appears as soon as it fits.";
  // Wrapped at blanks to the width there is.
  int row = 0;
  std::size_t start = 0;
  const std::size_t width = cols > 1 ? static_cast<std::size_t>(cols - 1) : 1;
  while (start < text.size() && row < rows) {
    std::size_t end = std::min(text.size(), start + width);
    if (end < text.size()) {
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    mvaddnstr(row++, 0, text.c_str() + start, static_cast<int>(end - start));
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  curs_set(0);
  cursorShown_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::SetEveryKeyRecorded(bool on) {
  if (isOpen()) SetKeyModes(inFd_, on);
}

std::string Terminal::ReadKey(bool wait) {
  if (!isOpen()) return "";
  Flush();
  for (;;) {
    timeout(wait ? -1 : 0);
    wint_t ch = 0;
    const int rc = get_wch(&ch);
    if (rc == ERR) {
      if (!wait) return "";
      continue;  // interrupted by a signal
    }
    std::optional<std::string> key;
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        drawnValid_ = false;  // the terminal may have moved or dropped what it showed
        Flush();
        continue;
      }
      key = ConsoleKeyForCode(static_cast<int>(ch));
    } else {
      key = ConsoleKeyForChar(static_cast<unsigned>(ch));
    }
    // Keys typed while the screen cannot be shown act on nothing the operator can see.
    if (key && !tooSmall_) return *key;
  }
}

}  // namespace tq780::console
