"""End-to-end runs of tq780-02 in a pseudo-terminal: the main menu, quitting, start-up
failures, and the terminal given back however the program ends."""

import os
import shutil
import signal
import sys
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import ConsoleRun, parse_args  # noqa: E402

ARGS = None

MENU = [
    (4, 20, "  TQ780-02 SERIES 84-KEY P.O.S. KEYBOARD"),
    (5, 20, "       STRING PROGRAMMING SOFTWARE"),
    (6, 20, "        VERSION 1.3  ZELTRONA INC."),
    (10, 23, "[1]  PROGRAMMING KEY-CODE"),
    (12, 23, "[2]  P.O.S. KEYBOARD CONFIGURATION "),
    (14, 23, "[3]  MAGNETIC STRIPE READER CONFIGURATION"),
    (16, 23, "[4]  TEST TQ780"),
    (18, 23, "[5]  QUIT"),
]
EXIT_TEXT = "EXIT TQ780 PROGRAM ENVIRONMENT."


def run(**kw):
    return ConsoleRun(ARGS.program, ARGS.data, **kw)


class TerminalChecks(unittest.TestCase):
    def assertRestored(self, r):
        lflag = r.modes()[3]
        self.assertTrue(lflag & termios.ECHO, "echo is back")
        self.assertTrue(lflag & termios.ICANON, "line mode is back")

    def assertNeverTookOver(self, r):
        self.assertNotIn(b"\x1b[?1049h", r.raw)


class MainMenu(TerminalChecks):
    def test_menu_texts_beeps_and_quit(self):
        trace_dir = tempfile.mkdtemp(prefix="tq780-trace-")
        self.addCleanup(shutil.rmtree, trace_dir, True)
        trace = os.path.join(trace_dir, "trace.txt")
        with run(env={"TQ780_SIM_TRACE": trace}) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            for row, col, text in MENU:
                self.assertEqual(r.text(row, col, len(text)), text, r.dump())
                self.assertEqual(r.text(row, 1, col - 1).strip(), "", r.dump())
            self.assertEqual(r.row(1).strip(), "")
            self.assertTrue(r.screen.cursor.hidden)
            self.assertEqual(r.bells(), 0)

            r.send(r.key("up"))  # 0 and 72: two wrong choices, the menu drawn again each time
            r.wait_bells(2)
            r.send(r.key("f1"))  # a single character, 171
            r.wait_bells(3)
            r.settle()
            self.assertEqual(r.bells(), 3)
            for row, col, text in MENU:
                self.assertEqual(r.text(row, col, len(text)), text, r.dump())

            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            shown = r.full_screens[-1]
            self.assertEqual(shown[0][:len(EXIT_TEXT)], EXIT_TEXT)
            self.assertEqual(shown[3].strip(), "")
            # Left on the terminal after it is given back.
            after = r.raw.split(b"\x1b[?1049l")[-1]
            self.assertIn(EXIT_TEXT.encode() + b"\r\n", after)
            self.assertRestored(r)
        # Start-up and the menu send nothing to the keyboard.
        self.assertEqual(open(trace).read() if os.path.exists(trace) else "", "")

    def test_control_characters_are_keys(self):
        # Ctrl+S would stop the output, Ctrl+Q, Ctrl+Z and Ctrl+\ would never arrive (and
        # Ctrl+Z suspend, Ctrl+\ end the program): each is a wrong choice that beeps.
        with run() as r:
            r.wait_text(18, 23, "[5]  QUIT")
            for n, key in enumerate((b"\x13", b"\x11", b"\x1a", b"\x1c"), 1):
                r.send(key)
                r.wait_bells(n)
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            self.assertRestored(r)

    def test_a_terminal_of_the_right_size_is_not_asked_to_resize(self):
        with run() as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            self.assertNotIn(b"\x1b[8;", r.raw)

    def test_esc_alone_is_a_wrong_key_at_once(self):
        with run() as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send(r.key("esc"))
            r.wait_bells(1, timeout=1.0)
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)

    def test_small_terminal_asks_for_a_larger_one(self):
        with run(rows=20, cols=60) as r:
            r.wait_for(lambda: "80 x 25" in "".join(r.screen.display), what="the size message")
            self.assertNotIn("QUIT", "".join(r.screen.display))
            self.assertIn("drag a corner", " ".join(r.screen.display))
            r.send("5")  # nothing it could see: ignored
            r.settle()
            self.assertTrue(r.running())
            # Asked once at start (a terminal that does not follow is not asked again).
            r.resize(24, 80)
            r.wait_for(lambda: "80 x 24" in "".join(r.screen.display), what="the new size")
            self.assertEqual(r.raw.count(b"\x1b[8;"), 1)
            self.assertIn(b"\x1b[8;25;80t", r.raw)
            r.resize(25, 80)
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)


class Endings(TerminalChecks):
    def test_signals_give_the_terminal_back(self):
        for how in ("ctrl-c", "sigterm"):
            with self.subTest(how), run() as r:
                r.wait_text(18, 23, "[5]  QUIT")
                if how == "ctrl-c":
                    r.send(r.key("ctrl-c"))
                    want = -signal.SIGINT
                else:
                    r.kill(signal.SIGTERM)
                    want = -signal.SIGTERM
                self.assertEqual(r.wait_exit(), want)
                self.assertIn(b"\x1b[?1049l", r.raw)
                self.assertRestored(r)

    def test_an_empty_folder_runs_on_the_data_beside_the_program(self):
        # A build tree, like an install, keeps its data beside bin/: no folder needs a copy.
        def empty(folder):
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))

        with run(prepare=empty, env={"XDG_DATA_HOME": "/nonexistent"}) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            self.assertEqual(os.listdir(r.workdir), [])

    def test_missing_make_dat(self):
        with run(skip=("MAKE.DAT",)) as r:
            self.assertEqual(r.wait_exit(), 1)
            out = r.raw.decode()
            self.assertIn("MAKE.DAT", out)
            self.assertIn("cannot open", out)
            self.assertEqual(out.strip().count("\n"), 0, out)  # one line
            self.assertNeverTookOver(r)
            self.assertRestored(r)

    def test_short_break_dat(self):
        def short(workdir):
            with open(os.path.join(workdir, "BREAK.DAT"), "w") as f:
                f.write(",".join(["255"] * 761) + "\n")
        with run(prepare=short) as r:
            self.assertEqual(r.wait_exit(), 1)
            self.assertEqual(r.raw.decode().replace("\x07", "").strip(), "LOAD BREAK.DAT FILE FAILURE.")
            self.assertEqual(r.bells(), 1)
            self.assertNeverTookOver(r)

    def test_overflowing_item_is_named(self):
        def overflow(workdir):
            with open(os.path.join(workdir, "MAKE.DAT"), "w") as f:
                f.write("1,2,3\n40000\n")
        with run(prepare=overflow) as r:
            self.assertEqual(r.wait_exit(), 1)
            out = r.raw.decode()
            for word in ("MAKE.DAT", "item 4", "line 2", "40000"):
                self.assertIn(word, out)
            self.assertNeverTookOver(r)

    def test_an_item_is_shown_with_its_control_bytes_escaped(self):
        # A data file must not retitle or recolour the terminal through the message.
        def hostile(workdir):
            with open(os.path.join(workdir, "MAKE.DAT"), "wb") as f:
                f.write(b"40000\x1b]0;owned\x07\x1b[31m\n")
        with run(prepare=hostile) as r:
            self.assertEqual(r.wait_exit(), 1)
            self.assertIn(b'"40000\\x1B]0;owned\\x07\\x1B[31m"', r.raw)
            self.assertNotIn(b"\x1b]0;", r.raw)
            self.assertNotIn(b"\x1b[31m", r.raw)

    def test_unknown_link_and_refused_state_file(self):
        with run(env={"TQ780_LINK": "bogus"}) as r:
            self.assertNotEqual(r.wait_exit(), 0)
            self.assertIn("bogus", r.raw.decode())
            self.assertIn("sim", r.raw.decode())
            self.assertNeverTookOver(r)

        def bad_state(workdir):
            with open(os.path.join(os.path.dirname(workdir), "sim-state.json"), "w") as f:
                f.write("not json")
        with run(prepare=bad_state) as r:
            self.assertNotEqual(r.wait_exit(), 0)
            self.assertIn("sim-state.json", r.raw.decode())
            self.assertNeverTookOver(r)
            with open(r.state_file) as f:
                self.assertEqual(f.read(), "not json")

        # A FIFO would hold the program in its open for ever; it is refused at once.
        def fifo_state(workdir):
            os.mkfifo(os.path.join(os.path.dirname(workdir), "sim-state.json"))
        with run(prepare=fifo_state) as r:
            self.assertEqual(r.wait_exit(), 1)
            self.assertIn("sim-state.json: not a regular file", r.raw.decode())
            self.assertNeverTookOver(r)


if __name__ == "__main__":
    ARGS, argv = parse_args()
    unittest.main(argv=argv)
