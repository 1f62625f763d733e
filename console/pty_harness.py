"""Runs the console program in a pseudo-terminal and reads what it draws.

A run starts the real program in a fresh working folder seeded from data/ (and a state
file of its own for the simulated keyboard), feeds its output to a pyte screen, and lets a
test send keys, wait for texts, count beeps and check how the program ended. Tests of the
console's screens build on it:

    with ConsoleRun(args.program, args.data) as run:
        run.wait_text(18, 23, "[5]  QUIT")
        run.send(run.key("up"))
        run.wait_bells(2)

Rows and columns count from 1, as on the console.
"""

import argparse
import curses
import errno
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

import pyte

LEAVE_FULL_SCREEN = b"\x1b[?1049l"
TERM = "xterm"

# Keys by the terminfo capability the terminal sends them with.
_KEY_CAPS = {
    "up": "kcuu1", "down": "kcud1", "left": "kcub1", "right": "kcuf1",
    "home": "khome", "end": "kend", "pgup": "kpp", "pgdn": "knp",
    "ins": "kich1", "del": "kdch1",
    **{"f%d" % n: "kf%d" % n for n in range(1, 13)},
}
_PLAIN_KEYS = {"enter": b"\r", "esc": b"\x1b", "backspace": b"\x7f", "tab": b"\t", "ctrl-c": b"\x03"}


def parse_args():
    """--program (the tq780-02 to run) and --data (the folder that seeds the working folder);
    the rest goes to unittest."""
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    args, rest = p.parse_known_args()
    return args, [sys.argv[0]] + rest


def seed_workdir(data_dir, work_dir, skip=()):
    """Copies the data files into the working folder, as `make run` does (not .md or .txt),
    leaving out the names in `skip`."""
    for name in os.listdir(data_dir):
        src = os.path.join(data_dir, name)
        if not os.path.isfile(src) or name.endswith((".md", ".txt")) or name in skip:
            continue
        shutil.copy(src, os.path.join(work_dir, name))



def without_installed_data(program, folder):
    """A copy of `program` in folder/bin that finds its libraries but no installed data (a
    build tree keeps its data beside bin/, as an install does)."""
    program = os.path.realpath(program)
    os.makedirs(os.path.join(folder, "bin"), exist_ok=True)
    copy = os.path.join(folder, "bin", os.path.basename(program))
    shutil.copy2(program, copy)
    os.symlink(os.path.join(os.path.dirname(os.path.dirname(program)), "lib"),
               os.path.join(folder, "lib"))
    return copy

class ConsoleRun:
    """One run of the program in an 80 x 25 (or given) pseudo-terminal."""

    def __init__(self, program, data_dir, rows=25, cols=80, env=None, skip=(), prepare=None,
                 stderr=None):
        """`stderr`: a file for the program's standard error instead of the terminal."""
        program = os.path.abspath(program)
        self.tmp = tempfile.mkdtemp(prefix="tq780-e2e-")
        self.workdir = os.path.join(self.tmp, "work")
        os.mkdir(self.workdir)
        seed_workdir(data_dir, self.workdir, skip)
        if skip:
            # A file left out must be missing everywhere, also beside the program.
            program = without_installed_data(program, os.path.join(self.tmp, "prefix"))
        if prepare:
            prepare(self.workdir)
        self.state_file = os.path.join(self.tmp, "sim-state.json")
        child_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.tmp,
            "TERM": TERM,
            "LANG": "C.UTF-8",
            "TQ780_SIM_STATE": self.state_file,
            # No configuration file of this machine chooses the link ($HOME is ours too).
            "TQ780_ETC": os.path.join(self.tmp, "etc"),
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                child_env[name] = os.environ[name]
        child_env.update(env or {})
        self.rows, self.cols = rows, cols
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = bytearray()
        self.full_screens = []  # the display each time the program left full-screen mode
        self.status = None
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                self._set_size(sys.stdout.fileno(), rows, cols)
                os.chdir(self.workdir)
                if stderr:
                    os.dup2(os.open(stderr, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 2)
                os.execve(program, [program], child_env)
            finally:
                os._exit(127)

    # -- the terminal ---------------------------------------------------------------

    @staticmethod
    def _set_size(fd, rows, cols):
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def resize(self, rows, cols):
        """Changes the terminal's size; the program is told by SIGWINCH."""
        self.rows, self.cols = rows, cols
        self.screen.resize(rows, cols)
        self._set_size(self.fd, rows, cols)

    def modes(self):
        """The terminal's modes (the pty shares them with the program's side)."""
        return termios.tcgetattr(self.fd)

    def key(self, name):
        """The bytes the terminal sends for a key ("up", "f1", "enter", ...)."""
        if name in _PLAIN_KEYS:
            return _PLAIN_KEYS[name]
        cap = curses.tigetstr(_KEY_CAPS[name])
        if not cap:
            raise KeyError(name)
        return cap

    def send(self, data):
        if isinstance(data, str):
            data = data.encode()
        os.write(self.fd, data)

    # -- reading what it shows ------------------------------------------------------

    def pump(self, timeout=0.05):
        """Takes what the program wrote within `timeout` seconds; False once it has closed."""
        end = time.monotonic() + timeout
        while True:
            left = max(0.0, end - time.monotonic())
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                return True
            try:
                data = os.read(self.fd, 65536)
            except OSError as e:
                if e.errno == errno.EIO:
                    return False
                raise
            if not data:
                return False
            self._feed(data)
            if time.monotonic() >= end:
                return True

    def _feed(self, data):
        self.raw += data
        # pyte keeps one screen: note what the full screen showed before the program leaves it.
        while LEAVE_FULL_SCREEN in data:
            before, data = data.split(LEAVE_FULL_SCREEN, 1)
            self.stream.feed(before)
            self.full_screens.append(list(self.screen.display))
        self.stream.feed(data)

    def text(self, row, col, length):
        return self.screen.display[row - 1][col - 1:col - 1 + length]

    def row(self, row):
        return self.screen.display[row - 1]

    def bells(self):
        return self.raw.count(b"\x07")

    def wait_for(self, predicate, timeout=5.0, what="condition"):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return
            if not self.pump(0.05) and not predicate():
                raise AssertionError("program ended while waiting for %s:\n%s" % (what, self.dump()))
        if not predicate():
            raise AssertionError("timed out waiting for %s:\n%s" % (what, self.dump()))

    def wait_text(self, row, col, text, timeout=5.0):
        self.wait_for(lambda: self.text(row, col, len(text)) == text, timeout,
                      "%r at row %d, column %d" % (text, row, col))

    def wait_bells(self, count, timeout=5.0):
        self.wait_for(lambda: self.bells() >= count, timeout, "%d beeps" % count)

    def settle(self, quiet=0.2):
        """Reads until the program has written nothing for `quiet` seconds."""
        while True:
            before = len(self.raw)
            if not self.pump(quiet) or len(self.raw) == before:
                return

    def dump(self):
        return "\n".join("%2d|%s|" % (i + 1, line) for i, line in enumerate(self.screen.display))

    # -- how it ends ----------------------------------------------------------------

    def wait_exit(self, timeout=5.0):
        """The exit status (negative: the signal that ended it)."""
        end = time.monotonic() + timeout
        while self.running():
            if time.monotonic() > end:
                raise AssertionError("program did not end:\n" + self.dump())
            self.pump(0.05)
        while self.pump(0.05):
            pass
        return self.status

    def running(self):
        """True while the program has not ended."""
        if self.status is None:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(st)
        return self.status is None

    def kill(self, sig=signal.SIGTERM):
        os.kill(self.pid, sig)

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
            self.status = -signal.SIGKILL
        try:
            os.close(self.fd)
        except OSError:
            pass
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


curses.setupterm(TERM, sys.stdout.fileno() if sys.stdout.isatty() else os.open(os.devnull, os.O_WRONLY))
