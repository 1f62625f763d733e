"""What reaches the terminal from files, the environment and the configuration: a label, a
file name, a configuration value or a damaged file's text carries escape sequences (a window
title, a clear screen, the 8-bit CSI) that the terminal must never get raw.

    e2e_escapes_test.py --program tq780
"""

import argparse
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun  # noqa: E402

PROGRAM = None
TITLE = "\x1b]0;owned\x07"  # retitles the terminal
CLEAR = "\x1b[2J"
C1_CSI = "\u009b2J"  # the 8-bit CSI, as UTF-8


def acted_on(text):
    """The characters in `text` a terminal would act on."""
    return [c for c in text if ord(c) < 0x20 and c not in "\n\t" or 0x7f <= ord(c) <= 0x9f]


def layout(label):
    # A TOML string may hold any character written as an escape.
    return ('format = "tq780-layout 1"\ncodepage = "cp1252"\n\n[[key]]\nnumber = 3\n'
            'label = %s\n' % json.dumps(label, ensure_ascii=False)).encode()


class Escapes(unittest.TestCase):
    def run_of(self):
        r = SimRun(self, PROGRAM, configured=True)
        os.makedirs(r.path(".config/tq780"), exist_ok=True)
        return r

    def assertNothingActedOn(self, done):
        self.assertEqual(acted_on(done.stdout), [], done.stdout)
        self.assertEqual(acted_on(done.stderr), [], done.stderr)

    def test_labels_names_and_values_reach_the_terminal_escaped(self):
        cases = [
            ("a label in show", lambda r: (r.write("shop.toml", layout(TITLE + "Tax" + C1_CSI)),
                                           ["show", "shop.toml"]), "\\x1B]0;owned\\x07Tax"),
            ("a file name in a message",
             lambda r: (None, ["show", "missing" + CLEAR + ".toml"]), "missing\\x1B[2J.toml"),
            ("a damaged file's text in convert's error",
             lambda r: (r.write("bad.toml", b'format = "tq780-layout 1"\n[[key]]\nnumber = 3\n'
                                b'"labl\\u001b[2J" = 1\n'),
                        ["convert", "bad.toml", "out.bin"]), "\\x1B[2J"),
            ("a configuration value",
             lambda r: (r.write(".config/tq780/tq780.toml",
                                b'link = "serio:\\u001b[2J"\n'), ["reset"]),
             "serio:\\x1B[2J"),
            ("the environment's code page",
             lambda r: (r.env.update(TQ780_CODEPAGE=TITLE), ["show", "nothing.toml"]),
             "\\x1B]0;owned\\x07"),
        ]
        for what, prepare, shown in cases:
            with self.subTest(what):
                r = self.run_of()
                _, args = prepare(r)
                done = r.tq780(*args)
                self.assertNothingActedOn(done)
                self.assertIn(shown, done.stdout + done.stderr)

    def test_json_keeps_its_own_escaping(self):
        r = self.run_of()
        r.write("shop.toml", layout(TITLE + "Tax"))
        done = r.tq780("--json", "show", "shop.toml")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNothingActedOn(done)
        labels = [k.get("label") for k in json.loads(done.stdout.splitlines()[-1])["keys"]]
        self.assertIn(TITLE + "Tax", labels)

    def test_a_label_in_another_script_is_shown_as_it_is(self):
        r = self.run_of()
        r.write("zh.toml", layout("稅 Käse"))
        done = r.tq780("show", "zh.toml")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("稅 Käse", done.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    unittest.main(argv=[sys.argv[0]] + rest)
