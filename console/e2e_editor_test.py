"""End-to-end runs of the key-code editor of tq780-02 in a pseudo-terminal, on the simulated
keyboard: a key recorded from what is typed in the terminal and programmed into the
keyboard, a key that the keyboard does not take, and the editor without its layout form."""

import json
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import ConsoleRun, parse_args  # noqa: E402

ARGS = None
PROMPT = "[F11] START [F12] END [ENTER] SET [UP/DOWN] SELECT KEY {Message} "


def run(**kw):
    return ConsoleRun(ARGS.program, ARGS.data, **kw)


class KeyCodeEditor(unittest.TestCase):
    def test_record_a_key_and_program_it(self):
        with run() as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("1")
            r.wait_text(24, 1, PROMPT)
            r.wait_text(17, 1, "KEY POSITION :  1 ")
            r.send(r.key("down"))
            r.send(r.key("right"))
            r.wait_text(17, 1, "KEY POSITION :  9 ")
            self.assertEqual(r.text(24, 65, 15), "SELECT KEY     ")

            r.send(r.key("f11"))
            r.wait_text(24, 65, "EDIT KEY      ")
            r.send("a")
            r.wait_text(19, 1, "1C  F0  1C  ")  # the running display of the capture
            self.assertEqual(r.text(22, 1, 2), "A ")
            r.send(r.key("f12"))
            r.wait_text(24, 65, "EDIT OK         ")
            r.wait_text(18, 1, "SCAN CODE LENGTH [MAX.64]: 3 ")
            self.assertEqual(r.text(19, 1, 12), "1C  F0  1C  ")
            self.assertEqual(r.text(21, 1, 30), "KEY STROKE LENGTH [MAX.21]: 1 ")

            r.send(r.key("f5"))
            r.wait_text(23, 1, "[3] ABORT TO PROGRAM KEY.  SELECT:")
            r.send("2")
            r.wait_text(25, 25, "<Press any key to continue>", timeout=10)
            self.assertEqual(r.text(24, 65, 14), "PROGRAM KEY OK", r.dump())
            self.assertEqual(r.text(23, 1, 25), "NOW PROGRAM KEY NO. : 9  ")

            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["keys"].get("9"), [0x1C, 0xF0, 0x1C])
            sim = os.path.join(os.path.dirname(os.path.abspath(ARGS.program)), "tq780-sim")
            shown = subprocess.run([sim, "show"], capture_output=True, text=True, check=True,
                                   env={"TQ780_SIM_STATE": r.state_file, "PATH": "/usr/bin:/bin"})
            self.assertIn("key 9 (3): 1C F0 1C", shown.stdout)

            r.send(" ")
            r.wait_text(24, 1, PROMPT)
            r.send(r.key("esc"))
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)

    def test_unanswered_fa_byte_fails_the_key(self):
        # Key 1 holds FA 1C; the keyboard stays mute for every attempt of the FA byte (the
        # first attempt after D1's output-port byte is the resent F1).
        def key_map(workdir):
            record = bytes([2, 0xFA, 0x1C, 0xF7]) + bytes(61)
            with open(os.path.join(workdir, "TQ780.KEY"), "wb") as f:
                f.write(record + bytes(65 * 83))
        with run(prepare=key_map, env={"TQ780_SIM_FAULTS": "mute@2-8"}) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("1")
            r.wait_text(24, 1, PROMPT)
            r.send(r.key("f1"))
            r.wait_text(24, 65, "LOAD OK")
            self.assertEqual(r.text(19, 1, 8), "FA  1C  ")
            bells = r.bells()
            r.send(r.key("f5"))
            r.wait_text(23, 1, "[3] ABORT TO PROGRAM KEY.  SELECT:")
            r.send("2")
            r.wait_text(25, 25, "<Press any key to continue>", timeout=10)
            self.assertEqual(r.text(24, 65, 15), "PROGRAM FAIL   ", r.dump())
            r.settle()
            self.assertEqual(r.bells() - bells, 3)
            with open(r.state_file) as f:
                self.assertNotEqual(json.load(f)["keys"].get("1"), [0xFA, 0x1C])
            r.send(" ")
            r.wait_text(24, 1, PROMPT)
            r.send(r.key("esc"))
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)

    def test_keyboard_that_restarts_gets_the_packet_again(self):
        # Key 1 holds 1C F0 1C; the keyboard restarts (AA) instead of taking the F4 of its
        # first packet, and forgets that packet: it goes again whole, and the key is kept.
        def key_map(workdir):
            record = bytes([3, 0x1C, 0xF0, 0x1C, 0xF7]) + bytes(60)
            with open(os.path.join(workdir, "TQ780.KEY"), "wb") as f:
                f.write(record + bytes(65 * 83))
        with run(prepare=key_map, env={"TQ780_SIM_FAULTS": "reset@5"}) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("1")
            r.wait_text(24, 1, PROMPT)
            r.send(r.key("f1"))
            r.wait_text(24, 65, "LOAD OK")
            r.send(r.key("f5"))
            r.wait_text(23, 1, "[3] ABORT TO PROGRAM KEY.  SELECT:")
            r.send("2")
            r.wait_text(25, 25, "<Press any key to continue>", timeout=10)
            self.assertEqual(r.text(24, 65, 14), "PROGRAM KEY OK", r.dump())
            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["keys"].get("1"), [0x1C, 0xF0, 0x1C])
            r.send(" ")
            r.wait_text(24, 1, PROMPT)
            r.send(r.key("esc"))
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)

    def test_control_characters_are_recorded(self):
        # Ctrl+S, Ctrl+Q, Ctrl+Z, Ctrl+\ and Ctrl+C each reach the capture as the left Ctrl
        # held around the letter: nothing freezes, suspends or ends the program.
        with run() as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("1")
            r.wait_text(24, 1, PROMPT)
            r.send(r.key("f11"))
            r.wait_text(24, 65, "EDIT KEY      ")
            for typed in (b"\x13", b"\x11", b"\x1a", b"\x1c", b"\x03"):
                r.send(typed)
            r.send(r.key("f12"))
            r.wait_text(24, 65, "EDIT OK         ")
            r.wait_text(18, 1, "SCAN CODE LENGTH [MAX.64]: 30 ")
            self.assertEqual(r.text(21, 1, 31), "KEY STROKE LENGTH [MAX.21]: 10 ")
            codes = "".join("14  %s  F0  %s  F0  14  " % (k, k) for k in ("1B", "15", "1A", "5D", "21"))
            self.assertEqual((r.row(19) + r.row(20)).rstrip(), codes.rstrip(), r.dump())
            self.assertTrue(r.running())
            r.send(r.key("esc"))
            r.wait_text(18, 23, "[5]  QUIT")
            # Outside capture Ctrl+C is the way out again.
            r.send(r.key("ctrl-c"))
            self.assertEqual(r.wait_exit(), -signal.SIGINT)

    def test_missing_layout_form_goes_back_to_the_menu(self):
        with run(skip=("TQ780a.FRM",)) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("1")
            r.wait_text(1, 1, "LOAD TQ780a.FRM FILE FAILURE.")
            r.wait_text(25, 25, "<Press any key to continue>")
            r.send(" ")
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)


if __name__ == "__main__":
    ARGS, argv = parse_args()
    unittest.main(argv=argv)
