"""tq780 diff, history and the ledger behind program --if-changed and --only-changed, as a
process against the simulated keyboard: what was sent is read from the trace."""

import argparse
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun, key_map  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console"))
from pty_harness import ConsoleRun  # noqa: E402

ARGS = None

SHOP = """format = "tq780-layout 1"
[settings]
buzzer = true
delay = 20
[[key]]
number = 1
label = "A"
codes = "1C F0 1C"
[[key]]
number = 2
text = "VOID{Enter}"
"""
# Three keys changed against SHOP, and a label, which the keyboard never hears.
THREE = SHOP.replace("1C F0 1C", "1B F0 1B").replace('"A"', '"B"') + """[[key]]
number = 40
codes = "32 F0 32"
[[key]]
number = 84
codes = "21 F0 21"
"""
CODES_ONLY = 'format = "tq780-layout 1"\n[[key]]\nnumber = 1\ncodes = "1C F0 1C"\n'


def pages(lines):
    """The page byte of each 5-byte packet sent: 0 a setting, key n is n + 7."""
    sent = [l[3:] for l in lines if l.startswith("tx ")]
    return [int(sent[i + 3], 16) for i in range(len(sent) - 4)
            if sent[i] == "F1" and sent[i + 4] == "F4" and "F1" not in sent[i + 1:i + 4]]


def ledger_path(run):
    return run.path(".local", "state", "tq780", "ledger.jsonl")


class Diff(unittest.TestCase):
    def test_exit_status_lines_and_json(self):
        r = SimRun(self, ARGS.program)
        r.write("shop.toml", SHOP)
        r.write("three.toml", THREE)
        self.assertEqual(r.tq780("convert", "shop.toml", "shop.bin").returncode, 0)
        same = r.tq780("diff", "shop.toml", "shop.bin")
        self.assertEqual((same.returncode, same.stdout),
                         (0, "shop.toml and shop.bin give the same layout\n"), same.stderr)

        differ = r.tq780("diff", "shop.bin", "three.toml")
        self.assertEqual(differ.returncode, 1, differ.stderr)
        self.assertEqual(differ.stdout.splitlines(), [
            "key 1: codes 1C F0 1C -> 1B F0 1B; label \"A\" -> \"B\"",
            "key 40: codes none -> 32 F0 32",
            "key 84: codes none -> 21 F0 21",
            "shop.bin and three.toml differ: 3 keys"])

        j = json.loads(r.tq780("--json", "diff", "shop.toml", "three.toml").stdout)
        self.assertEqual((j["status"], j["result"]), (1, "differ"))
        self.assertEqual([k["key"] for k in j["keys"]], [1, 40, 84])
        self.assertEqual(j["keys"][0]["label"], {"before": "A", "after": "B"})

        os.mkfifo(r.path("fifo.toml"))
        for args, status in ((["shop.toml"], 2), (["shop.toml", "missing.KEY"], 3),
                             (["fifo.toml", "shop.toml"], 3), (["shop.toml", "shop.txt"], 3)):
            p = r.tq780("diff", *args, timeout=30)
            self.assertEqual(p.returncode, status, (args, p.stderr))
        self.assertEqual(r.lines(), [])  # diff never touches the keyboard


class Ledger(unittest.TestCase):
    def program(self, r, *args):
        before = len(r.lines())
        p = r.tq780("--json", "program", *args)
        lines = p.stdout.splitlines()
        self.assertEqual(len(lines), 1, p.stderr)
        return json.loads(lines[0]), r.lines()[before:]

    def test_if_changed_sends_nothing_for_the_same_layout_in_any_format(self):
        r = SimRun(self, ARGS.program)
        r.write("shop.toml", SHOP)
        r.write("codes.toml", CODES_ONLY)
        self.assertEqual(r.tq780("convert", "shop.toml", "shop.bin").returncode, 0)
        self.assertEqual(r.tq780("convert", "codes.toml", "codes.KEY").returncode, 0)

        out, sent = self.program(r, "shop.toml", "--if-changed")  # the ledger knows nothing
        self.assertEqual((out["status"], out["changed"]), (0, True))
        self.assertTrue(sent)
        out, sent = self.program(r, "shop.bin", "--if-changed")
        self.assertEqual((out["status"], out["changed"], sent), (0, False, []))
        self.assertRegex(out["message"], r"^the simulated keyboard already has this layout "
                                         r"\(ledger, \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\)$")
        # Without the flag every program sends, as always.
        out, sent = self.program(r, "shop.bin")
        self.assertTrue(sent)

        self.assertTrue(self.program(r, "codes.toml")[1])
        out, sent = self.program(r, "codes.KEY", "--if-changed")
        self.assertEqual((out["changed"], sent), (False, []))

    def test_after_a_failed_download_everything_goes_again(self):
        r = SimRun(self, ARGS.program)
        r.write("shop.toml", SHOP)
        r.write("three.toml", THREE)
        self.program(r, "shop.toml")
        r.env["TQ780_SIM_FAULTS"] = "absent"
        out, _ = self.program(r, "three.toml")
        self.assertEqual(out["status"], 1)
        del r.env["TQ780_SIM_FAULTS"]
        out, sent = self.program(r, "three.toml", "--only-changed", "--if-changed")
        self.assertEqual(out["status"], 0)
        self.assertEqual(sorted(set(pages(sent))), [0] + list(range(8, 92)))
        history = json.loads(r.tq780("--json", "history").stdout)
        self.assertEqual([e["verdict"] == "ok" for e in history["entries"]], [True, False, True])
        self.assertIn("not accepted", history["entries"][1]["verdict"])

    def test_only_changed_sends_the_three_keys(self):
        r = SimRun(self, ARGS.program)
        r.write("shop.toml", SHOP)
        r.write("three.toml", THREE)
        full = self.program(r, "shop.toml", "--only-changed")[1]  # nothing known: everything
        self.assertEqual(sorted(set(pages(full))), [0] + list(range(8, 92)))

        plan = json.loads(r.tq780("--json", "program", "three.toml", "--only-changed",
                                  "--dry-run").stdout)
        self.assertEqual((plan["keysToSend"], plan["settingsToSend"]), ([1, 40, 84], []))
        self.assertIn("key 40: codes none -> 32 F0 32", plan["changes"])
        self.assertEqual(r.lines()[-1:], full[-1:])  # the dry run sent nothing

        out, sent = self.program(r, "three.toml", "--only-changed")
        self.assertEqual(out["status"], 0, out)
        self.assertEqual(pages(sent), [8] * 4 + [47] * 4 + [91] * 4)
        self.assertEqual(sum(l.startswith("tx ") for l in sent), 3 * 4 * 5)  # 3 keys' bytes
        # The keyboard holds all of it now: the same again sends nothing.
        out, sent = self.program(r, "three.toml", "--only-changed")
        self.assertEqual((out["changed"], sent), (False, []))

    def test_history_lists_skips_damaged_lines_and_filters_by_link(self):
        r = SimRun(self, ARGS.program)
        r.write("codes.toml", CODES_ONLY)
        empty = r.tq780("history")
        self.assertEqual((empty.returncode, empty.stdout.endswith("0 downloads in %s\n" %
                                                                 ledger_path(r))),
                         (0, True), empty.stdout)
        self.program(r, "codes.toml", "--keys", "1-3")
        with open(ledger_path(r), "a") as f:
            f.write("{not json\n")
        self.program(r, "codes.toml")
        p = r.tq780("history")
        self.assertEqual(p.returncode, 0, p.stderr)
        rows = p.stdout.splitlines()
        self.assertEqual(len(rows), 3)
        self.assertRegex(rows[0], r"^\S+Z  \S+  sim  tq780  %s  [0-9a-f]{12}  keys 1-3  ok$"
                         % re.escape(r.path("codes.toml")))
        self.assertIn("keys 1-84  ok", rows[1])
        self.assertIn("ledger.jsonl:2: not a JSON object; the line is skipped", p.stderr)
        j = json.loads(r.tq780("--json", "history", "--link", "sim").stdout)
        self.assertEqual([e["keys"][-1] for e in j["entries"]], [3, 84])
        self.assertEqual(len(j["warnings"]), 1)
        self.assertEqual(len(j["entries"][0]["sha256"]), 64)
        other = json.loads(r.tq780("--json", "history", "--link", "serio:serio0").stdout)
        self.assertEqual(other["entries"], [])

    def test_the_consoles_download_is_in_the_ledger_with_the_same_hash(self):
        r = SimRun(self, ARGS.program)
        data = key_map(lambda n: [0x1C, 0xF0, 0x1C] if n == 1 else [])
        r.write("MINE.KEY", data)

        def prepare(workdir):
            with open(os.path.join(workdir, "MINE.KEY"), "wb") as f:
                f.write(data)

        env = {"XDG_STATE_HOME": r.path(".local", "state"), "TQ780_SIM_STATE": r.state}
        with ConsoleRun(ARGS.console, ARGS.data, env=env, prepare=prepare) as run:
            run.wait_text(18, 23, "[5]  QUIT")
            run.send("1")
            run.wait_text(17, 1, "KEY POSITION :  1 ")
            run.send(run.key("f2"))
            run.wait_text(23, 1, "KEYIN KEYCODE FILENAME")
            run.send("MINE.KEY\r")
            run.wait_text(24, 65, "LOAD OK")
            run.send(run.key("f5"))
            run.wait_text(23, 1, "[3] ABORT TO PROGRAM KEY.  SELECT:")
            run.send("1")
            run.wait_text(25, 25, "<Press any key to continue>", timeout=60)
        [entry] = json.loads(r.tq780("--json", "history").stdout)["entries"]
        self.assertEqual((entry["program"], entry["link"], entry["keys"], entry["verdict"]),
                         ("tq780-02", "sim", list(range(1, 85)), "ok"))
        r.write("codes.toml", CODES_ONLY)  # the same codes as text
        out, sent = self.program(r, "codes.toml", "--if-changed")
        self.assertEqual((out["changed"], out["sha256"], sent), (False, entry["sha256"], []))

    def test_texts_of_the_files_reach_the_terminal_escaped(self):
        r = SimRun(self, ARGS.program)
        os.makedirs(os.path.dirname(ledger_path(r)))
        with open(ledger_path(r), "w") as f:
            f.write(json.dumps({"time": "t", "host": "h\x1b]0;owned\x07", "link": "sim",
                                "program": "tq780", "file": "\x1b[2Jx.toml", "sha256": "0" * 64,
                                "keys": [1], "verdict": "\x9b31m"}) + "\n")
        p = r.tq780("history")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertNotRegex(p.stdout, "[\x00-\x09\x0b-\x1f\x7f-\x9f]")
        self.assertIn("\\x1B[2Jx.toml", p.stdout)
        r.write("a.toml", CODES_ONLY)
        r.write("b.toml", CODES_ONLY + 'label = "\\u001b[31mred"\n')
        p = r.tq780("diff", "a.toml", "b.toml")
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn('key 1: label "1" -> "\\x1B[31mred"', p.stdout)

    def test_a_ledger_that_cannot_be_used(self):
        r = SimRun(self, ARGS.program)
        r.write("codes.toml", CODES_ONLY)
        # A file where the state folder should be: the download is done all the same.
        r.env["XDG_STATE_HOME"] = r.write("not-a-folder", "")
        p = r.tq780("program", "codes.toml", "--if-changed")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("tq780: warning: the ledger cannot be written: ", p.stderr)
        self.assertTrue(r.lines())
        # A FIFO as the ledger is refused at once, not waited on.
        del r.env["XDG_STATE_HOME"]
        os.makedirs(os.path.dirname(ledger_path(r)))
        os.mkfifo(ledger_path(r))
        p = r.tq780("history", timeout=30)
        self.assertEqual(p.returncode, 3, p.stderr)
        self.assertIn("ledger.jsonl: not a regular file", p.stderr)

    def test_station_mode_takes_no_ledger_flags(self):
        r = SimRun(self, ARGS.program)
        r.write("codes.toml", CODES_ONLY)
        for flag in ("--if-changed", "--only-changed", "--dry-run"):
            p = r.tq780("program", "codes.toml", "--repeat", flag, stdin="")
            self.assertEqual(p.returncode, 2, (flag, p.stderr))


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--console", required=True)
    p.add_argument("--data", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.program = os.path.abspath(ARGS.program)
    ARGS.console = os.path.abspath(ARGS.console)
    ARGS.data = os.path.abspath(ARGS.data)
    unittest.main(argv=[sys.argv[0]] + rest)
