"""Ten `tq780 program` processes started at once on one simulated keyboard, each with its own
layout: every command holds the keyboard from its first byte to its last, so after each round
the keyboard holds exactly one of the ten layouts (settings, type and keys together), never a
mix. A process that found the keyboard taken for too long gives up with status 4 and sends
nothing."""

import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun  # noqa: E402

ARGS = None
PROCESSES = 10
ROUNDS = 20
TYPES = ("us", "german", "french", "spanish")


def layout(i):
    """Layout i: settings and a type of its own, and keys whose codes name it."""
    text = ['format = "tq780-layout 1"', "", "[settings]",
            "buzzer = %s" % ("true" if i % 2 else "false"),
            "delay = %d" % (5 * i + 1),
            "msr-sentinels = %s" % ("true" if i % 3 else "false"),
            "msr-cr = %s" % ("false" if i % 3 else "true"),
            'type = "%s"' % TYPES[i % len(TYPES)]]
    for key in (1, 2, 40, 83, 84):
        text += ["", "[[key]]", "number = %d" % key,
                 'codes = "%02X F0 %02X"' % (0x10 + i, 0x10 + key % 0x40)]
    return "\n".join(text) + "\n"


class TenAtOnce(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.clean = {}

    def files(self, r, extension):
        """Layout i as LAYOUT-i with the extension, converted by tq780 itself."""
        names = []
        for i in range(PROCESSES):
            toml = "layout-%d.toml" % i
            r.write(toml, layout(i))
            name = "layout-%d%s" % (i, extension)
            if extension != ".toml":
                done = r.tq780("--quiet", "convert", toml, name)
                self.assertEqual(done.returncode, 0, done.stderr)
            names.append(name)
        return names

    def alone(self, extension):
        """What each layout leaves on a new keyboard when it is programmed alone."""
        if extension not in self.clean:
            memories = []
            for i in range(PROCESSES):
                r = SimRun(self, ARGS.program)
                name = self.files(r, extension)[i]
                done = r.tq780("--quiet", "program", name, "--data", ARGS.data)
                self.assertEqual(done.returncode, 0, done.stderr)
                memories.append(r.memory())
            self.assertEqual(len({str(m) for m in memories}), PROCESSES, "layouts that look alike")
            self.clean[extension] = memories
        return self.clean[extension]

    def rounds(self, extension):
        clean = self.alone(extension)
        r = SimRun(self, ARGS.program)
        del r.env["TQ780_TRACE"]  # ten writers of one trace would only slow them down
        names = self.files(r, extension)
        for n in range(ROUNDS):
            with self.subTest(round=n):
                if os.path.exists(r.state):
                    os.unlink(r.state)
                runs = [r.start("--quiet", "program", name, "--data", ARGS.data)
                        for name in names]
                done = []
                for i, p in enumerate(runs):
                    out, err = p.communicate(timeout=120)
                    self.assertIn(p.returncode, (0, 4), "%s: %s" % (names[i], err))
                    if p.returncode == 4:
                        self.assertIn("in use by", err)
                    else:
                        done.append(i)
                self.assertTrue(done)
                memory = r.memory()
                left = [i for i in done if memory == clean[i]]
                self.assertEqual(len(left), 1, "the keyboard holds no one layout whole")

    def test_toml(self):
        self.rounds(".toml")

    def test_bin(self):
        self.rounds(".bin")

    def test_key_map(self):
        self.rounds(".KEY")


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
