"""Downloads of a key table (.bin), a text layout (.toml) and a key map (.KEY) under refused
and unanswered bytes and a keyboard that restarts: whenever tq780 reports success, the
keyboard keeps exactly what a run without faults leaves in it."""

import argparse
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun  # noqa: E402

ARGS = None

# Settings, the keyboard type with its table, and keys whose first packets carry codes, so
# that a packet lost anywhere shows in the memory.
LAYOUT = """format = "tq780-layout 1"

[settings]
buzzer = false
delay = 20
msr-sentinels = true
msr-cr = false
type = "us"

[[key]]
number = 1
codes = "1C F0 1C 32 F0 32"

[[key]]
number = 2
codes = "F1 F4 F1"

[[key]]
number = 40
codes = "12 1C F0 1C F0 12"

[[key]]
number = 84
codes = "5A F0 5A"
"""


class FaultyDownloads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = {}
        cls.clean = {}

    def prepared(self, faults=None):
        """A run with the layout as shop.toml and shop.bin (converted by tq780 itself)."""
        if "shop.bin" not in self.files:
            converted = SimRun(self, ARGS.program)
            converted.write("shop.toml", LAYOUT)
            done = converted.tq780("convert", "shop.toml", "shop.bin")
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(converted.path("shop.bin"), "rb") as f:
                self.files["shop.bin"] = f.read()
            done = converted.tq780("convert", "shop.toml", "SHOP.KEY")
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(converted.path("SHOP.KEY"), "rb") as f:
                self.files["SHOP.KEY"] = f.read()
        r = SimRun(self, ARGS.program, faults)
        r.write("shop.toml", LAYOUT)
        r.write("shop.bin", self.files["shop.bin"])
        r.write("SHOP.KEY", self.files["SHOP.KEY"])
        return r

    def clean_memory(self, name):
        if name not in self.clean:
            r = self.prepared()
            done = r.tq780("program", name, "--data", ARGS.data)
            self.assertEqual(done.returncode, 0, done.stderr)
            memory = r.memory()
            self.assertEqual(memory["keys"]["1"], [0x1C, 0xF0, 0x1C, 0x32, 0xF0, 0x32])
            self.assertEqual(memory["keys"]["2"], [0xF1, 0xF4, 0xF1])
            self.clean[name] = memory
        return self.clean[name]

    def check(self, name, faults, must_succeed):
        r = self.prepared(faults)
        done = r.tq780("program", name, "--data", ARGS.data)
        if must_succeed:
            self.assertEqual(done.returncode, 0, done.stderr)
        if done.returncode == 0:
            self.assertEqual(r.memory(), self.clean_memory(name),
                             "reported done, but the keyboard kept something else")
        else:
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertIn("not accepted", done.stderr)
        return done

    def test_the_reproduced_cases(self):
        for name, faults in (("shop.bin", "fe@5-6"), ("shop.toml", "fe@3-4"),
                             ("shop.bin", "mute@5-6"), ("shop.toml", "fe@1-2")):
            with self.subTest(file=name, faults=faults):
                self.check(name, faults, must_succeed=True)

    def test_short_fault_windows_across_the_first_transfers(self):
        # The command is one transfer: the simulated keyboard counts its attempts from the
        # first setting on, so the windows fall on the settings (5 bytes each), the type's
        # packet and the first frames of its table.
        starts = list(range(1, 13)) + [30, 33, 35, 36, 40, 52, 55, 56]
        for name in ("shop.bin", "shop.toml"):
            for kind in ("fe", "mute"):
                for first in starts:
                    for width in (1, 2, 4):
                        faults = "%s@%d-%d" % (kind, first, first + width - 1)
                        with self.subTest(file=name, faults=faults):
                            self.check(name, faults, must_succeed=True)

    def test_a_keyboard_that_restarts_hears_the_frame_again(self):
        # AA in place of FA: the keyboard lost the frame in progress, which goes again whole.
        # Byte 3 falls in the first setting (the first key's first packet for a key map),
        # 40 in the table or a key, 420 in the keys; 41-44 are one frame's first byte four
        # times over, more than a frame is tried.
        for name in ("shop.bin", "shop.toml", "SHOP.KEY"):
            for faults in ("reset@3", "reset@40", "reset@420", "reset@3,reset@9,reset@40-41"):
                with self.subTest(file=name, faults=faults):
                    self.check(name, faults, must_succeed=True)
            with self.subTest(file=name, faults="reset@41-44"):
                done = self.check(name, "reset@41-44", must_succeed=False)
                self.assertEqual(done.returncode, 1)
                self.assertIn("the keyboard restarted (AA) 4 times in its frame", done.stderr)

    def test_a_failure_after_stored_bytes_names_what_was_stored(self):
        # The settings (20 bytes), the type with its table (1,029) and key 1 (35) go through;
        # the keyboard falls silent at the second byte of key 2.
        r = self.prepared("mute@1086-100000")
        done = r.tq780("--json", "program", "shop.toml", "--data", ARGS.data)
        self.assertEqual(done.returncode, 1, done.stderr)
        result = json.loads(done.stdout)
        self.assertEqual(result["result"], "failed")
        self.assertEqual(result["failedKey"], 2)
        self.assertEqual(result["stored"], {"settings": ["buzzer", "delay", "msr-sentinels",
                                                         "msr-cr"], "type": True, "keys": [1]})
        self.assertEqual(result["notStored"], {"settings": [], "type": False,
                                               "keys": list(range(2, 85))})
        self.assertEqual(result["message"],
                         "shop.toml: key 2 not accepted by the simulated keyboard (byte 2 (F1) "
                         "of packet 1 never acknowledged); the keys after it were not sent; "
                         "stored: settings buzzer, delay, msr-sentinels, msr-cr, the keyboard "
                         "type us, key 1")
        self.assertEqual(r.memory()["keys"]["1"], [0x1C, 0xF0, 0x1C, 0x32, 0xF0, 0x32])

    def test_a_keyboard_that_refuses_too_much_is_reported(self):
        for name in ("shop.bin", "shop.toml"):
            with self.subTest(file=name):
                self.check(name, "fe@3-40", must_succeed=False)


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.data = os.path.abspath(ARGS.data)
    ARGS.program = os.path.abspath(ARGS.program)
    unittest.main(argv=[sys.argv[0]] + rest)
