"""End-to-end run of tq780-02 in a pseudo-terminal: key configuration, buzzer on."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import ConsoleRun, parse_args  # noqa: E402

ARGS = None


class KeyConfiguration(unittest.TestCase):
    def test_buzzer_on_is_sent_and_reported(self):
        with ConsoleRun(ARGS.program, ARGS.data) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("2")
            r.wait_text(7, 20, "***** KEY CONFIGURATION *****")
            r.send("1")
            r.wait_text(18, 35, "KEY BUZZER (1)ON or (2)OFF :")
            r.send("1" + "\r")
            r.wait_text(25, 60, "STATUS: SET OK      ")
            self.assertEqual(r.text(25, 30, 27), "<Press any key to continue>", r.dump())
            r.send(" ")
            r.wait_text(7, 20, "***** KEY CONFIGURATION *****")
            r.send("3")
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["settings"]["2"], 0)


if __name__ == "__main__":
    ARGS, argv = parse_args()
    unittest.main(argv=argv)
