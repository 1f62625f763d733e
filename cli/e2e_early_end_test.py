"""tq780 ends a transfer early, on its real path as a process: at the first byte a keyboard
never acknowledges, and at the next key boundary after a real stop signal, with the closing
steps sent, the keys sent and not sent named, and status 128 + the signal.

The signal comes at a known place without racing the clock: the trace is a FIFO whose pipe
holds one page, so the program blocks in its trace write at most a page ahead of what the
test has read; the test sends the signal once it has read the start of key 10."""

import argparse
import os
import pty
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun, TraceFifo, key_map, layout  # noqa: E402

ARGS = None


def full_key(n):
    return [(n + i) % 0x70 + 1 for i in range(64)]


class StopSignals(unittest.TestCase):
    def stop_at_key_10(self, name, data, sig, key_bytes):
        r = SimRun(self, ARGS.program)
        r.write(name, data)
        fifo = TraceFifo(r)
        self.addCleanup(fifo.close)
        p = r.start("program", name, "--data", ARGS.data)
        self.addCleanup(p.kill)
        signalled = False
        while fifo.read_some(p):
            # Keys 1..9 are 9 * key_bytes acknowledged bytes: one more, and key 10 has begun.
            if not signalled and fifo.acknowledged() > 9 * key_bytes:
                p.send_signal(sig)
                signalled = True
        out, err = p.communicate(timeout=60)
        self.assertTrue(signalled, err)
        return r, fifo.lines, p.returncode, err

    def check_stopped(self, r, lines, status, err, sig, key_bytes):
        self.assertEqual(status, 128 + sig, err)
        self.assertIn("stopped by %s" % signal.Signals(sig).name, err)
        # The key in progress when the signal came (10, or one the program had written
        # ahead within a page of trace) is finished; nothing after it is sent.
        memory = r.memory()
        programmed = [n for n in range(1, 85) if memory["keys"][str(n)]]
        last = programmed[-1]
        self.assertIn(last, (10, 11, 12))
        self.assertEqual(programmed, list(range(1, last + 1)))
        self.assertIn("keys 1-%d sent to the simulated keyboard; keys %d-84 not sent"
                      % (last, last + 1), err)
        sent = sum(1 for l in lines if l.startswith(("tx ", "op ")) and l != "tx FA")
        self.assertGreaterEqual(sent, last * key_bytes)
        self.assertLess(sent, (last + 1) * key_bytes)

    def test_a_key_map_download_stops_between_keys(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGPIPE, signal.SIGHUP,
                    signal.SIGUSR1):
            with self.subTest(signal=sig.name):
                # A full key is 64 packets; the first byte goes to the controller's output
                # port after D1 and is answered only when sent again.
                r, lines, status, err = self.stop_at_key_10(
                    "BIG.KEY", key_map(full_key), sig, 320)
                self.check_stopped(r, lines, status, err, sig, 320)

    def test_a_layout_download_stops_between_keys_and_turns_the_mouse_port_on(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGALRM):
            with self.subTest(signal=sig.name):
                r, lines, status, err = self.stop_at_key_10(
                    "big.toml", layout(full_key), sig, 325)
                self.check_stopped(r, lines, status, err, sig, 325)
                # The closing step: the mouse port on again after the keys, and kept on.
                self.assertEqual(lines[-1], "cc A8")
                self.assertEqual(lines.count("cc A7"), 1)
                self.assertTrue(r.memory()["mousePort"])

    def test_manufacture_and_type_stop_at_a_frame_boundary(self):
        # Manufacture sends 5-byte packets, the type a 5-byte packet and 8-byte pair frames.
        cases = [(["manufacture", "--position-codes", "codes.txt", "--data", ARGS.data],
                  lambda n: n % 5 == 0, r"stopped by SIGTERM: manufacture: "),
                 (["type", "german", "--data", ARGS.data],
                  lambda n: n >= 5 and (n - 5) % 8 == 0,
                  r"stopped by SIGTERM: keyboard type german: the keyboard type and \d+ of "
                  r"the 128 characters of its table were sent")]
        for args, whole, message in cases:
            with self.subTest(command=args[0]):
                r = SimRun(self, ARGS.program)
                r.write("codes.txt", " 1 \r\n" * 84)
                fifo = TraceFifo(r)
                self.addCleanup(fifo.close)
                p = r.start(*args)
                self.addCleanup(p.kill)
                signalled = False
                while fifo.read_some(p):
                    if not signalled and fifo.acknowledged() > 100:
                        p.send_signal(signal.SIGTERM)
                        signalled = True
                _, err = p.communicate(timeout=60)
                self.assertTrue(signalled, err)
                self.assertEqual(p.returncode, 128 + signal.SIGTERM, err)
                self.assertRegex(err, message)
                self.assertNotIn("nothing was sent;", err)
                acknowledged = fifo.acknowledged()
                self.assertTrue(whole(acknowledged), acknowledged)
                self.assertEqual(sum(1 for l in fifo.lines if l.startswith("tx ")), acknowledged)

    def test_a_signal_ignored_at_start_stays_ignored(self):
        r = SimRun(self, ARGS.program)
        r.write("BIG.KEY", key_map(full_key))
        fifo = TraceFifo(r)
        self.addCleanup(fifo.close)
        p = r.start("program", "BIG.KEY",
                    preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        self.addCleanup(p.kill)
        signalled = False
        while fifo.read_some(p):
            if not signalled and fifo.acknowledged() >= 320:
                p.send_signal(signal.SIGHUP)
                signalled = True
        p.communicate(timeout=60)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(len([n for n, k in r.memory()["keys"].items() if k]), 84)


class AbsentKeyboard(unittest.TestCase):
    """The simulated keyboard answers nothing: each command gives up on its first byte after
    its seven tries and sends nothing more."""

    def data_bytes(self, r):
        return [l.split()[1] for l in r.lines() if l.startswith(("tx ", "op "))]

    def test_each_command_stops_at_the_first_byte_and_names_it(self):
        cases = [
            (["program", "BIG.KEY"], "key 1 not accepted by the simulated keyboard "
             "(byte 1 (F1) of packet 1 never acknowledged); the keys after it were not sent"),
            (["manufacture", "--position-codes", "codes.txt", "--data", None], "position codes not accepted by the simulated "
             "keyboard (byte 1 (F1) of packet 1 never acknowledged); settings, keyboard type "
             "not sent"),
            (["type", "german", "--data", None], "keyboard type german: not accepted by the "
             "simulated keyboard (byte 1 (F1) of packet 1 never acknowledged); the keyboard's "
             "type is unchanged and its table was not sent"),
            (["set", "buzzer", "on"], "buzzer on: not accepted by the simulated keyboard "
             "(byte 1 (F1) of packet 1 never acknowledged)"),
        ]
        for args, message in cases:
            with self.subTest(command=args[0]):
                r = SimRun(self, ARGS.program, faults="absent")
                r.write("BIG.KEY", key_map(full_key))
                r.write("codes.txt", " 1 \r\n" * 84)
                done = r.tq780(*[ARGS.data if a is None else a for a in args])
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(message, done.stderr)
                # The keyboard hears seven tries; a download's first byte goes to the
                # controller's output port once before them.
                self.assertEqual([l for l in r.lines() if l.startswith("tx ")], ["tx F1"] * 7)
                self.assertEqual([l for l in r.lines() if l.startswith("op ")],
                                 ["op F1"] if args[0] == "program" else [])

    def test_a_keyboard_that_stops_answering_inside_a_key(self):
        # Key 1 has 64 packets; its first byte goes to the controller's output port after D1
        # and is sent again, then the keyboard takes 12 bytes and answers nothing more.
        r = SimRun(self, ARGS.program, faults="mute@13-100000")
        r.write("BIG.KEY", key_map(full_key))
        done = r.tq780("program", "BIG.KEY")
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("key 1 not accepted by the simulated keyboard (byte 3 (02) of packet 3 "
                      "never acknowledged)", done.stderr)
        self.assertEqual(len(self.data_bytes(r)), 13 + 7)


class Progress(unittest.TestCase):
    def on_a_terminal(self, r, *args):
        master, slave = pty.openpty()
        try:
            done = subprocess.run([ARGS.program, *args], cwd=r.dir, env=r.env,
                                  stdout=subprocess.PIPE, stderr=slave, timeout=120)
            os.close(slave)
            slave = None
            shown = b""
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            os.close(master)
            if slave is not None:
                os.close(slave)
        return done, shown.decode(errors="replace")

    def test_manufacture_and_type_show_progress_on_a_terminal_only(self):
        cases = [
            (["manufacture", "--position-codes", "codes.txt", "--data", ARGS.data],
             ["position codes (1 of 3)",
                                                    "settings (2 of 3)",
                                                    "keyboard type (3 of 3)"]),
            (["type", "french", "--data", ARGS.data], ["character 00 (1 of 128)",
                                                       "character 7F (128 of 128)"]),
        ]
        for args, parts in cases:
            with self.subTest(command=args[0]):
                r = SimRun(self, ARGS.program)
                r.write("codes.txt", " 1 \r\n" * 84)
                done, shown = self.on_a_terminal(r, *args)
                self.assertEqual(done.returncode, 0, shown)
                for part in parts:
                    self.assertIn(part, shown)
                r2 = SimRun(self, ARGS.program)
                r2.write("codes.txt", " 1 \r\n" * 84)
                plain = r2.tq780(*args)
                self.assertEqual(plain.returncode, 0, plain.stderr)
                self.assertEqual(plain.stderr, "")


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.data = os.path.abspath(ARGS.data)
    ARGS.program = os.path.abspath(ARGS.program)
    unittest.main(argv=[sys.argv[0]] + rest)
