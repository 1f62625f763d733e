"""One program at a time on one simulated keyboard, with two real processes: the second waits
a short time while the first holds the keyboard, then fails with status 4 naming the holder
and sends nothing; and a program that holds its link for a long time (station mode) starts
each transfer from what another program saved meanwhile, so that nothing is written over.

The first program is held inside its transfer without racing the clock: its trace is a FIFO
of one page that the test does not read until the second program has given up."""

import argparse
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun, TraceFifo, key_map, layout  # noqa: E402

ARGS = None


def codes(n):
    # 8 codes: a download of 84 keys is some 3,400 bytes, far more than the page of trace
    # the first program may write ahead.
    return [(n + i) % 0x70 + 1 for i in range(8)]


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()


class OneProgramAtATime(unittest.TestCase):
    def second(self, r, *args):
        """A second program on the same keyboard, with a trace of its own."""
        env = dict(r.env, TQ780_TRACE=r.path("second-trace.txt"))
        return subprocess.run([ARGS.program, *args], capture_output=True, text=True,
                              cwd=r.dir, env=env, timeout=120), r.path("second-trace.txt")

    def test_the_second_program_names_the_holder_and_sends_nothing(self):
        holders = [("BIG.KEY", key_map(codes)), ("big.toml", layout(codes))]
        seconds = [["set", "buzzer", "on"], ["reset"], ["program", "SMALL.KEY"],
                   ["program", "small.toml"]]
        for name, data in holders:
            for args in seconds:
                with self.subTest(holder=name, second=args):
                    r = SimRun(self, ARGS.program)
                    r.write(name, data)
                    r.write("SMALL.KEY", key_map(lambda n: [0x1C]))
                    r.write("small.toml", layout(lambda n: [0x1C]))
                    fifo = TraceFifo(r)
                    self.addCleanup(fifo.close)
                    p = r.start("program", name)
                    self.addCleanup(p.kill)
                    # Read a little: the first program then blocks in its trace, inside a
                    # transfer, a page ahead.
                    while fifo.acknowledged() < 100 and fifo.read_some(p):
                        pass
                    done, trace = self.second(r, *args)
                    self.assertEqual(done.returncode, 4, done.stderr)
                    self.assertIn("is in use by tq780 (process %d)" % p.pid, done.stderr)
                    self.assertEqual(read_lines(trace), [])
                    while fifo.read_some(p):
                        pass
                    _, err = p.communicate(timeout=60)
                    self.assertEqual(p.returncode, 0, err)
                    # Once the keyboard is free, the second program gets through and keeps
                    # what the first left.
                    again, _ = self.second(r, "set", "buzzer", "on")
                    self.assertEqual(again.returncode, 0, again.stderr)
                    memory = r.memory()
                    self.assertEqual(memory["settings"]["2"], 0)
                    self.assertEqual(memory["keys"]["84"], codes(84))

    def test_a_long_running_program_keeps_what_another_saved_meanwhile(self):
        r = SimRun(self, ARGS.program)
        r.write("SMALL.KEY", key_map(lambda n: [0x1C, n]))
        p = r.start("program", "SMALL.KEY", "--repeat", stdin=subprocess.PIPE)
        self.addCleanup(p.kill)
        p.stdin.write("\n")
        p.stdin.flush()
        self.assertIn("keyboard 1  ok", p.stdout.readline())
        done, _ = self.second(r, "set", "buzzer", "on")
        self.assertEqual(done.returncode, 0, done.stderr)
        p.stdin.write("\n")
        p.stdin.flush()
        self.assertIn("keyboard 2  ok", p.stdout.readline())
        p.communicate(timeout=60)  # the end of its input ends station mode
        self.assertEqual(p.returncode, 0)
        memory = r.memory()
        self.assertEqual(memory["settings"]["2"], 0, "the setting saved meanwhile was lost")
        self.assertEqual(memory["keys"]["84"], [0x1C, 84])


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ARGS, rest = ap.parse_known_args()
    ARGS.program = os.path.abspath(ARGS.program)
    unittest.main(argv=[sys.argv[0]] + rest)
