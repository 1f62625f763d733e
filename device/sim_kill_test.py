"""The simulated keyboard keeps every frame it acknowledged when the program that drives it
is killed (SIGKILL) at any frame: the state after the next start holds what the trace shows
acknowledged, for a reader that does not take the keyboard (tq780-sim show) and, once the next
program has folded the journal in, for one that reads the state file alone.

The kill comes at a known place without racing the clock: the trace is a FIFO whose pipe holds
one page, so the program blocks in its trace write a page at most ahead of what the test has
read, and the test kills it once it has read past a randomly chosen acknowledged byte. What the
keyboard should hold is worked out from the whole trace, read to its end after the kill, by a
model of the keyboard's frames written from the protocol independently of the program's."""

import argparse
import copy
import os
import random
import re
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from sim_run import SimRun, TraceFifo, key_map, layout  # noqa: E402

ARGS = None
END = 0xF7  # ends a key's string


def new_memory():
    return {"settings": {}, "keys": {str(n): [] for n in range(1, 85)},
            "charTable": [0] * 256, "positionCodes": [96] * 84, "typematic": 0x2B,
            "mousePort": True, "resets": 0}


class Model:
    """The keyboard's memory as the frames of a trace change it."""

    def __init__(self):
        self.m = new_memory()
        self.pages = {n: [END] * 65 for n in range(1, 85)}
        self.frame = []
        self.parameter = 0
        self.next_character = -1

    def command(self, byte):  # the controller's command port
        if byte in (0xA7, 0xA8):
            self.m["mousePort"] = byte == 0xA8

    def receive(self, b):
        if self.frame:
            self.frame.append(b)
            if self.complete() or len(self.frame) >= 8:
                self.frame = []
            return
        if self.parameter and b < 0x80:
            if self.parameter == 0xF3:
                self.m["typematic"] = b
            self.parameter = 0
            return
        self.parameter = 0
        if b == 0xF1:
            self.frame = [b]
        elif b == 0xFF:
            self.next_character = -1
            self.m["resets"] += 1
        elif b in (0xF3, 0xED, 0xF0):
            self.parameter = b

    def complete(self):
        f = self.frame
        direct_character = self.next_character >= 0 and len(f) >= 3 and f[2] == self.next_character
        pair = len(f) >= 4 and f[2] < 64 and 4 <= f[3] <= 7
        if len(f) == 5 and f[4] == 0xF4 and (f[2] == 0x80 or direct_character or not pair):
            if f[2] == 0x80:
                self.next_character = -1
                if f[1] < 84:
                    self.m["positionCodes"][f[1]] = f[3]
                elif 0x80 <= f[1] <= 0x85:
                    self.m["settings"][str(f[1] - 0x80)] = f[3]
                    if f[1] == 0x81:
                        self.next_character = 0
            elif direct_character:
                self.m["charTable"][2 * f[2]] = f[1]
                self.m["charTable"][2 * f[2] + 1] = f[3]
                self.next_character = -1 if f[2] == 127 else self.next_character + 1
            else:
                self.next_character = -1
                self.packet(f[1], f[2], f[3])
            return True
        if len(f) == 6 and f[5] == 0xF4 and f[4] == (f[1] + f[2] + f[3]) & 0xFF:
            self.next_character = -1
            if f[3] == 0 and f[2] < 64:
                self.m["settings"][str(f[2])] = f[1]
            return True
        if len(f) == 8:
            self.next_character = -1
            if (f[7] == 0xF4 and f[2] < 64 and 4 <= f[3] <= 7 and f[5] < 64
                    and 4 <= f[6] <= 7):
                self.m["charTable"][f[2] + 64 * (f[3] - 4)] = f[1]
                self.m["charTable"][f[5] + 64 * (f[6] - 4)] = f[4]
            return True
        return False

    def packet(self, data, index, page):
        if page == 0 and index < 64:
            self.m["settings"][str(index)] = data
        elif 8 <= page <= 91 and index <= 64:
            key = page - 7
            self.pages[key][index] = data
            codes = self.pages[key][:64]
            self.m["keys"][str(key)] = codes[:codes.index(END)] if END in codes else codes


def memories_from(lines):
    """What the keyboard may hold after the events of a trace. Each event is traced before the
    keyboard acts on it, and its answer after: a byte whose answer is not traced, or a last
    command, may have been acted on or not when the program was killed."""
    model = Model()
    last = None
    for i, line in enumerate(lines):
        kind, value = line.split()
        if kind == "cc":
            model.command(int(value, 16))
            last = i
        elif kind == "tx":
            model.receive(int(value, 16))
            last = i
    memory = copy.deepcopy(model.m)
    if last is None or (lines[last].startswith("tx ") and
                        any(l.startswith("rx ") for l in lines[last + 1:])):
        return [memory]
    return [memory] + memories_from(lines[:last])


def full_key(n):
    return [(n + i) % 0x70 + 1 for i in range(64)]


def show_keys(text):
    """The keys of `tq780-sim show`: "  key 5 (3): 1C F0 1C"."""
    keys = {str(n): [] for n in range(1, 85)}
    for n, codes in re.findall(r"^  key (\d+) \(\d+\):((?: [0-9A-F]{2})*)$", text, re.M):
        keys[n] = [int(c, 16) for c in codes.split()]
    return keys


class KilledAtRandomFrames(unittest.TestCase):
    def kill_and_restart(self, args, files, target, seed):
        r = SimRun(self, ARGS.program)
        for name, data in files.items():
            r.write(name, data)
        fifo = TraceFifo(r)
        self.addCleanup(fifo.close)
        p = r.start(*args)
        self.addCleanup(p.kill)
        killed = False
        while fifo.read_some(p):
            if not killed and fifo.acknowledged() >= target:
                p.send_signal(signal.SIGKILL)
                killed = True
        _, err = p.communicate(timeout=60)
        where = "seed %d, killed past acknowledged byte %d" % (seed, target)
        self.assertTrue(killed, "%s: it ended first: %s" % (where, err))
        self.assertEqual(p.returncode, -signal.SIGKILL, where)
        lines = fifo.lines
        expected = memories_from(lines)

        # A reader that does not take the keyboard reads the journal with the state file.
        env = dict(r.env)
        shown = subprocess.run([ARGS.sim, "show"], capture_output=True, text=True, env=env,
                               timeout=60)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn(show_keys(shown.stdout), [m["keys"] for m in expected], where)
        # A kill before the keyboard took its first change leaves nothing to journal.
        if memories_from([])[0] not in expected:
            self.assertTrue(os.path.exists(r.state + ".journal"), where)

        # The next program folds it in; the state file alone then holds it all.
        again = r.tq780("set", "buzzer", "on")
        self.assertEqual(again.returncode, 0, again.stderr)
        for m in expected:
            m["settings"]["2"] = 0
        self.assertFalse(os.path.exists(r.state + ".journal"), where)
        memory = r.memory()
        self.assertIn(memory, expected, where)
        return memory

    def test_every_acknowledged_frame_survives_a_kill(self):
        seed = int(os.environ.get("TQ780_KILL_SEED", random.SystemRandom().randrange(1 << 30)))
        rng = random.Random(seed)
        cases = [
            # The keys through the port driver, held as one unit (5 bytes a packet).
            (["program", "big.toml"], {"big.toml": layout(full_key)}, 84 * 325, 3),
            # A key map as the console sends it, one unit for the whole download.
            (["program", "BIG.KEY"], {"BIG.KEY": key_map(full_key)}, 84 * 320, 2),
            # The keyboard type and its table in pair frames of 8 bytes.
            (["type", "german", "--data", ARGS.data], {}, 5 + 128 * 8, 2),
        ]
        for args, files, total, kills in cases:
            # A page of trace holds some 340 acknowledged bytes. When the count is seen to pass
            # the target, the page just read may hold up to a page more, and the program may
            # have filled the FIFO's page again: a kill more than two pages before the end
            # comes while the program still runs.
            for target in sorted(rng.randrange(1, total - 800) for _ in range(kills)):
                with self.subTest(command=args[1], target=target, seed=seed):
                    self.kill_and_restart(args, files, target, seed)


class ModelOfTheTrace(unittest.TestCase):
    """The oracle itself: a few frames with what they must leave."""

    def test_frames(self):
        def trace(*items):
            return ["%s %02X" % item for item in items]
        cases = [
            # key 1 byte 0 = 1C, acknowledged
            (trace(("tx", 0xF1), ("rx", 0xFA), ("tx", 0x1C), ("rx", 0xFA), ("tx", 0), ("rx", 0xFA),
                   ("tx", 8), ("rx", 0xFA), ("tx", 0xF4), ("rx", 0xFA)),
             [{"1": [0x1C]}]),
            # the end byte sent, its answer not traced: kept or not
            (trace(("tx", 0xF1), ("rx", 0xFA), ("tx", 0x1C), ("rx", 0xFA), ("tx", 0), ("rx", 0xFA),
                   ("tx", 8), ("rx", 0xFA), ("tx", 0xF4)),
             [{"1": [0x1C]}, {"1": []}]),
        ]
        for lines, keys in cases:
            got = [{"1": m["keys"]["1"]} for m in memories_from(lines)]
            self.assertEqual(got, keys)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--data", required=True)
    ARGS, rest = ap.parse_known_args()
    ARGS.program = os.path.abspath(ARGS.program)
    ARGS.sim = os.path.abspath(ARGS.sim)
    ARGS.data = os.path.abspath(ARGS.data)
    unittest.main(argv=[sys.argv[0]] + rest)
