"""tq780 verify as a process against the simulated keyboard, with tq780-sim press as the
keyboard's side: the test waits for each prompt line before it presses, so nothing races the
clock. The keyboard is programmed with one layout and checked against another, so that the
codes it stored, not the file's, are what its keys send."""

import argparse
import json
import os
import select
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun  # noqa: E402

ARGS = None

LAYOUT = """format = "tq780-layout 1"
[[key]]
number = 5
label = "Tax"
codes = "32 F0 32"
[[key]]
number = 9
codes = "1C F0 1C"
[[key]]
number = 2
codes = "15 F0 15"
"""
# Key 9 stored with key 5's codes.
STORED = LAYOUT.replace('number = 9\ncodes = "1C F0 1C"', 'number = 9\ncodes = "32 F0 32"')
# Keys 12 and 19 are one wide key: its master, 19 (the top-right key), sends the codes.
BLOCK = """format = "tq780-layout 1"
[[key]]
number = 12
label = "Total"
block = "2x1"
codes = "5A F0 5A"
"""


class Processes:
    """tq780 and tq780-sim as processes, lines read as they come."""
    def run_on(self, stored=LAYOUT):
        r = SimRun(self, ARGS.program)
        r.write("layout.toml", LAYOUT)
        r.write("stored.toml", stored)
        self.assertEqual(r.tq780("program", "stored.toml").returncode, 0)
        return r

    def press(self, r, *keys):
        return subprocess.run([ARGS.sim, "press", *map(str, keys)], capture_output=True,
                              text=True, env=r.env, timeout=60)

    def line(self, stream):
        """The next line, read from the descriptor itself: a buffered reader would take
        lines ahead that select then no longer sees."""
        buffered = self.pending.setdefault(stream.fileno(), b"")
        while b"\n" not in buffered:
            ready, _, _ = select.select([stream.fileno()], [], [], 60)
            self.assertTrue(ready, "no line from tq780 verify")
            data = os.read(stream.fileno(), 4096)
            self.assertTrue(data, "tq780 verify ended before the line: " + repr(buffered))
            buffered += data
        line, rest = buffered.split(b"\n", 1)
        self.pending[stream.fileno()] = rest
        return line.decode()

    def rest(self, p, stream):
        """What the program writes to `stream` after the lines read, once it has ended."""
        data = self.pending.pop(stream.fileno(), b"")
        while True:
            more = os.read(stream.fileno(), 65536)
            if not more:
                break
            data += more
        p.wait(timeout=60)
        return data.decode()

    def setUp(self):
        self.pending = {}

    def start(self, r, *args):
        p = r.start(*args, stdin=subprocess.PIPE)
        self.addCleanup(lambda: [f.close() for f in (p.stdin, p.stdout, p.stderr)])
        self.addCleanup(lambda: p.poll() is None and (p.kill(), p.wait()))
        return p

    def answer(self, r, p, stream, presses, swipe=None):
        """Presses keys as the prompts ask: `presses` maps a prompt to the keys pressed;
        with `swipe`, the prompt is answered with a card of these tracks."""
        seen = []
        for prompt, keys in presses:
            while True:
                line = self.line(stream)
                seen.append(line)
                if line == prompt:
                    break
            if swipe is not None:
                res = subprocess.run([ARGS.sim, "swipe", *swipe], capture_output=True, text=True,
                                     env=r.env, timeout=60)
                self.assertEqual(res.returncode, 0, res.stderr)
            else:
                self.assertEqual(self.press(r, *keys).returncode, 0)
        return seen


class Verify(Processes, unittest.TestCase):
    def test_each_key_asked_for_in_grid_order_and_compared_with_what_it_stored(self):
        r = self.run_on(STORED)
        p = self.start(r, "verify", "layout.toml")
        seen = self.answer(r, p, p.stdout, [("press key 2", [2]), ("press key 9", [9]),
                                            ("press key 5 (Tax)", [5])])
        out = self.rest(p, p.stdout)
        err = p.stderr.read()
        lines = seen + out.splitlines()
        self.assertEqual(p.returncode, 1)
        self.assertEqual(lines, ["press key 2", "key 2 ok", "press key 9",
                                 "key 9 WRONG: sent 32 F0 32, the layout has 1C F0 1C",
                                 "press key 5 (Tax)", "key 5 ok"])
        self.assertIn("layout.toml on the simulated keyboard: 1 of 3 wrong (key 9)", err)
        self.assertFalse(os.path.exists(r.state + ".keys"), "the key socket was left behind")

    def test_a_right_keyboard_as_json_and_in_any_order(self):
        r = self.run_on()
        p = self.start(r, "--json", "verify", "layout.toml", "--any-order")
        # The operator's lines go to standard error, the one object to standard output.
        self.answer(r, p, p.stderr, [("press the 3 keys of layout.toml in any order", [5, 9, 2])])
        out = p.stdout.read()
        p.wait(timeout=60)
        self.assertEqual(p.returncode, 0)
        result = json.loads(out)
        self.assertEqual(result["result"], "ok")
        self.assertEqual(result["wrong"], [])
        self.assertEqual(result["not_pressed"], [])
        self.assertEqual([(k["key"], k["verdict"]) for k in result["keys"]],
                         [(2, "ok"), (9, "ok"), (5, "ok")])

    def test_any_order_names_an_unknown_press_and_a_block_is_asked_for_once(self):
        r = SimRun(self, ARGS.program)
        r.write("block.toml", BLOCK)
        r.write("other.toml", BLOCK.replace("5A F0 5A", "29 F0 29"))
        self.assertEqual(r.tq780("program", "other.toml").returncode, 0)
        p = self.start(r, "--json", "verify", "block.toml", "--any-order")
        self.answer(r, p, p.stderr, [("press the 1 key of block.toml in any order", [19])])
        self.assertEqual(self.line(p.stderr), "unknown key WRONG: sent 29 F0 29, no key of the "
                         "layout has it")
        p.stdin.close()  # the end of the input ends it
        out = p.stdout.read()
        p.wait(timeout=60)
        result = json.loads(out)
        self.assertEqual((p.returncode, result["ended"]), (1, "end of input"))
        self.assertEqual(result["unknown"], [{"sent": "29 F0 29"}])
        self.assertEqual(result["not_pressed"], [19])

    def test_stop_signal_and_timeout_end_with_a_summary(self):
        r = self.run_on()
        p = self.start(r, "verify", "layout.toml")
        self.answer(r, p, p.stdout, [("press key 2", [2])])
        self.assertEqual(self.line(p.stdout), "key 2 ok")
        self.assertEqual(self.line(p.stdout), "press key 9")
        p.send_signal(signal.SIGTERM)
        self.rest(p, p.stdout)
        err = p.stderr.read()
        self.assertEqual(p.returncode, 128 + signal.SIGTERM)
        self.assertIn("2 of 3 not pressed (keys 9, 5); stopped by SIGTERM", err)
        self.assertFalse(os.path.exists(r.state + ".keys"))
        # Its input stays open: only the time ends it.
        timed = self.start(r, "verify", "layout.toml", "--timeout", "0.1")
        self.assertEqual(timed.wait(timeout=60), 1)
        self.assertIn("3 of 3 not pressed (keys 2, 9, 5); the time ran out", timed.stderr.read())

    def test_bad_input_is_refused_with_nothing_sent(self):
        r = SimRun(self, ARGS.program)
        r.write("layout.toml", LAYOUT)
        r.write("same.toml", STORED)
        r.write("empty.toml", 'format = "tq780-layout 1"\n')
        cases = [
            (["empty.toml"], 3, "no key has codes"),
            (["layout.toml", "--keys", "85"], 2, "85"),
            (["layout.toml", "--keys", "7"], 2, "key 7 of --keys has no codes"),
            (["layout.toml", "--timeout", "soon"], 2, '--timeout "soon" is not a number'),
            (["layout.toml", "--timeout", "-1"], 2, "--timeout"),
            (["layout.toml", "--timeout", ""], 2, '--timeout "" is not a number'),
            (["layout.toml", "--quiet-gap", ""], 2, '--quiet-gap "" is not a number'),
            (["layout.toml", "--quiet-gap", "0"], 2, "--quiet-gap"),
            (["same.toml", "--any-order"], 2, "keys 5, 9 (verify them in order)"),
            (["missing.toml"], 3, "missing.toml"),
        ]
        for args, status, text in cases:
            with self.subTest(args=args):
                res = r.tq780("verify", *args, stdin="")
                self.assertEqual(res.returncode, status, res.stderr)
                self.assertIn(text, res.stderr)
                self.assertEqual(r.lines(), [])
                self.assertFalse(os.path.exists(r.state + ".keys"))

    def test_press_with_nobody_listening_and_a_socket_that_is_not_ours(self):
        r = self.run_on()
        res = self.press(r, 5)
        self.assertEqual(res.returncode, 1)
        self.assertIn("no program listens to the simulated keyboard", res.stderr)
        self.assertEqual(self.press(r, 0).returncode, 2)
        self.assertEqual(self.press(r, "5x").returncode, 2)
        # Something else at the socket's place is neither used nor removed.
        os.symlink(r.path("elsewhere"), r.state + ".keys")
        res = r.tq780("verify", "layout.toml", stdin="")
        self.assertEqual(res.returncode, 4)
        self.assertIn("something else is in the place", res.stderr)
        self.assertTrue(os.path.islink(r.state + ".keys"))
        self.assertEqual(self.press(r, 5).returncode, 1)
        self.assertFalse(os.path.exists(r.path("elsewhere")))

    def test_the_keyboard_is_held_for_the_whole_check(self):
        r = self.run_on()
        p = self.start(r, "verify", "layout.toml")
        self.assertEqual(self.line(p.stdout), "press key 2")
        other = r.tq780("set", "buzzer", "off")
        self.assertEqual(other.returncode, 4)
        self.assertIn("in use by tq780", other.stderr)
        p.send_signal(signal.SIGINT)
        self.rest(p, p.stdout)
        self.assertEqual(p.returncode, 128 + signal.SIGINT)


class StationVerify(Processes, unittest.TestCase):
    def test_each_keyboard_is_checked_before_its_line_says_ok(self):
        r = SimRun(self, ARGS.program)
        r.write("layout.toml", LAYOUT)
        p = self.start(r, "program", "layout.toml", "--repeat", "--verify", "--log", "station.log")
        keyboards = [[2, 9, 5], [9, 9, 5]]  # the second: key 9 pressed where key 2 is asked for
        lines = []
        for pressed in keyboards:
            p.stdin.write("\n")
            p.stdin.flush()
            prompts = [("press key 2", [pressed[0]]), ("press key 9", [pressed[1]]),
                       ("press key 5 (Tax)", [pressed[2]])]
            self.answer(r, p, p.stdout, prompts)
            line = ""
            while "  keyboard %d  " % (len(lines) + 1) not in line:
                line = self.line(p.stdout)
            lines.append(line)
        p.stdin.close()
        summary = self.rest(p, p.stdout).strip()
        self.assertEqual(p.returncode, 1)
        self.assertTrue(lines[0].endswith("keyboard 1  ok  verified"), lines[0])
        self.assertIn("keyboard 2  FAILED  check  (programmed, but the check failed: "
                      "layout.toml on the simulated keyboard: 1 of 3 wrong (key 2))", lines[1])
        self.assertTrue(summary.endswith("2 keyboards: 2 programmed, 1 verified, 1 failed"),
                        summary)
        with open(r.path("station.log")) as f:
            self.assertEqual(f.read().splitlines(), lines + [summary])

    def test_a_layout_that_cannot_be_checked_sends_nothing(self):
        r = SimRun(self, ARGS.program)
        r.write("empty.toml", 'format = "tq780-layout 1"\n')
        res = r.tq780("program", "empty.toml", "--repeat", "--verify", stdin="\n")
        self.assertEqual(res.returncode, 3)
        self.assertIn("no key has codes", res.stderr)
        self.assertEqual(r.lines(), [])


CARD = """format = "tq780-layout 1"
[settings]
msr-sentinels = true
msr-cr = false
type = "us"
"""


class CardVerify(Processes, unittest.TestCase):
    def card(self, r, layout, *tracks, json_out=False):
        r.write("card.toml", layout)
        args = ["--json"] if json_out else []
        p = self.start(r, *args, "--data", ARGS.data, "verify", "card.toml", "--card")
        stream = p.stderr if json_out else p.stdout
        self.answer(r, p, stream, [("swipe a card through the reader", [])], swipe=tracks)
        out = p.stdout.read() if json_out else self.rest(p, p.stdout)
        p.wait(timeout=60)
        return p.returncode, out, p.stderr.read()

    def test_a_swipe_is_read_back_and_checked_against_the_reader_settings(self):
        r = SimRun(self, ARGS.program)
        r.write("set.toml", CARD)
        self.assertEqual(r.tq780("--data", ARGS.data, "program", "set.toml").returncode, 0)
        status, out, _ = self.card(r, CARD, "B4111^DOE/J", "4111=2512")
        self.assertEqual(status, 0)
        self.assertIn('is right (sentinels on, carriage return off, the us table): tracks '
                      '"B4111^DOE/J", "4111=2512"', out)
        # The layout asks for a carriage return the keyboard does not add.
        status, out, _ = self.card(r, CARD.replace("msr-cr = false", "msr-cr = true"), "4111",
                                   json_out=True)
        result = json.loads(out)
        self.assertEqual((status, result["result"]), (1, "failed"))
        self.assertEqual(result["problem"],
                         "no carriage return after the card data, the layout has msr-cr on")

    def test_swipe_with_nobody_listening_and_card_with_keys(self):
        r = SimRun(self, ARGS.program)
        res = subprocess.run([ARGS.sim, "swipe", "4111"], capture_output=True, text=True,
                             env=r.env, timeout=60)
        self.assertEqual(res.returncode, 1)
        self.assertIn("no program listens", res.stderr)
        r.write("card.toml", CARD)
        res = r.tq780("verify", "card.toml", "--card", "--keys", "5", stdin="")
        self.assertEqual(res.returncode, 2)
        self.assertEqual(r.lines(), [])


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
