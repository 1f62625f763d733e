"""End-to-end runs of the test screen of tq780-02 in a pseudo-terminal, on the simulated
keyboard: the reset, the key press test typed in the terminal and left with F10 or Ctrl+],
and the manufacture run on a fresh working folder and right after a reset."""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import ConsoleRun, parse_args  # noqa: E402

ARGS = None
TITLE = "***** TEST SCREEN *****"


def run(**kw):
    return ConsoleRun(ARGS.program, ARGS.data, **kw)


def open_test_screen(r):
    r.wait_text(18, 23, "[5]  QUIT")
    r.send("4")
    r.wait_text(8, 20, TITLE)


def leave(r):
    r.wait_text(8, 20, TITLE)
    r.send("3")
    r.wait_text(18, 23, "[5]  QUIT")
    r.send("5")
    return r.wait_exit()


def position_codes(codes):
    """TQ780.KEY in the text form: the codes given, then 96 (no key) up to 84 numbers."""
    codes = list(codes) + [96] * (84 - len(codes))

    def write(workdir):
        with open(os.path.join(workdir, "TQ780.KEY"), "wb") as f:
            f.write(b"".join(b" %d \r\n" % c for c in codes))
    return write


class TestScreen(unittest.TestCase):
    def test_reset_is_acknowledged(self):
        with run() as r:
            open_test_screen(r)
            r.send("2")
            r.wait_text(25, 60, "STATUS : RESET OK ")
            self.assertEqual(r.text(16, 50, 30), "SEND RESET COMMAND TO KEYBOARD")
            self.assertEqual(r.text(25, 30, 27), "<Press any key to continue>")
            r.send(" ")
            self.assertEqual(leave(r), 0)
            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["resets"], 1)

    def test_key_press_test_from_the_terminal(self):
        # Position 0 holds A (set-2 1C), position 1 the keyboard's F10 (09). F10 or Ctrl+]
        # at the terminal leaves (many emulators take F10 for their menu).
        for exit_key in ("f10", "ctrl-]"):
            with self.subTest(exit_key), run(prepare=position_codes([0x1C, 0x09])) as r:
                open_test_screen(r)
                r.send("K")
                r.wait_text(25, 1, "KEY PRESS TEST ( PRESS [F10] OR [CTRL+]] KEY TO EXIT )")
                r.send("a")
                r.wait_text(6, 43, "1C")  # the grid is drawn at the first key found
                self.assertEqual(r.text(1, 1, 3), "1E ", r.dump())  # set-1 make code of A
                self.assertEqual(r.text(2, 1, 3), "1C ")
                normal = r.screen.buffer[24][0].bg  # the exit text, in normal video
                self.assertNotEqual(r.screen.buffer[5][42].bg, normal)  # counted: coloured
                self.assertEqual(r.text(8, 43, 2), "09")
                self.assertEqual(r.screen.buffer[7][42].bg, normal)  # not pressed
                r.send(r.key("f10") if exit_key == "f10" else b"\x1d")
                self.assertEqual(leave(r), 0)

    def test_manufacture_run_on_a_fresh_folder(self):
        def no_position_file(workdir):
            os.remove(os.path.join(workdir, "TQ780.KEY"))
        with run(prepare=no_position_file) as r:
            open_test_screen(r)
            r.send("M")
            r.wait_text(20, 22, "*** MANUFACTURE PROGRAMMING IS FINISHED ***", timeout=30)
            for row in (10, 11, 12):
                self.assertEqual(r.text(row, 60, 12), "PROGRAM OK  ", r.dump())
            self.assertEqual(r.text(24, 50, 7), "OUT :F4")
            r.send(" ")
            self.assertEqual(leave(r), 0)
            with open(os.path.join(r.workdir, "TQ780.KEY"), "rb") as f:
                self.assertEqual(f.read(), b" 96 \r\n" * 128)
            with open(r.state_file) as f:
                state = json.load(f)
            self.assertEqual(state["positionCodes"], [96] * 84)
            for setting in "012345":
                self.assertEqual(state["settings"][setting], 0)
            self.assertEqual(state["charTable"][2 * ord("a") + 1], 0x1C)

    def test_manufacture_run_after_a_reset(self):
        # The self-test code that follows the reset's acknowledge is no reply to the run's bytes.
        def no_position_file(workdir):
            os.remove(os.path.join(workdir, "TQ780.KEY"))
        trace = os.path.join(tempfile.mkdtemp(prefix="tq780-e2e-trace-"), "trace.txt")
        try:
            with run(prepare=no_position_file, env={"TQ780_SIM_TRACE": trace}) as r:
                open_test_screen(r)
                r.send("2")
                r.wait_text(25, 60, "STATUS : RESET OK ")
                r.send(" ")
                r.wait_text(8, 20, TITLE)
                r.send("M")
                r.wait_text(20, 22, "*** MANUFACTURE PROGRAMMING IS FINISHED ***", timeout=30)
                for row in (10, 11, 12):
                    self.assertEqual(r.text(row, 60, 12), "PROGRAM OK  ", r.dump())
                r.send(" ")
                self.assertEqual(leave(r), 0)
            with open(trace) as f:
                lines = f.read().split()
            sent = [lines[i + 1] for i in range(0, len(lines), 2) if lines[i] == "tx"]
            self.assertEqual(sent[0], "FF")
            self.assertEqual(len(sent) - 1, 1095)  # every byte of the run accepted at once
        finally:
            shutil.rmtree(os.path.dirname(trace), ignore_errors=True)

    def test_shipped_key_map_is_refused(self):
        with run() as r:
            open_test_screen(r)
            r.send("M")
            r.wait_text(10, 10, "TQ780.KEY: ITEM 1 IS NOT A WHOLE NUMBER (A KEY MAP FILE?)")
            self.assertEqual(r.text(12, 10, 22), "NOTHING IS PROGRAMMED.")
            r.send(" ")
            self.assertEqual(leave(r), 0)
            # Nothing reached the keyboard, so it never wrote its memory.
            self.assertFalse(os.path.exists(r.state_file))


if __name__ == "__main__":
    ARGS, argv = parse_args()
    unittest.main(argv=argv)
