"""End-to-end runs of tq780 against the simulated keyboard, checked by the keyboard's trace
and memory: each setting, the keyboard type, reset, the manufacture run, a key map download
equal to the console's own, station mode, and every exit status."""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console"))
from pty_harness import ConsoleRun  # noqa: E402
from sim_run import SimRun  # noqa: E402

ARGS = None


def read_text(path):
    with open(path) as f:
        return f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def parse_cod(path):
    """The 256 numbers of a COD file: decimal or &H hexadecimal, separated by commas,
    blanks or line ends."""
    numbers = []
    for item in re.split(r"[,\s]+", read_text(path).strip()):
        numbers.append(int(item[2:], 16) if item.upper().startswith("&H") else int(item))
    return numbers[:256]


def key_map(keys, filler=0):
    """A key map file's bytes: `keys` maps a key number to its codes (or to a pair of a count
    and the codes); `filler` fills the unused code bytes."""
    out = bytearray()
    for n in range(1, 85):
        entry = keys.get(n, [])
        count, codes = entry if isinstance(entry, tuple) else (len(entry), entry)
        rest = bytes([filler] * (64 - len(codes)))
        out += bytes([count]) + bytes(codes) + rest
    return bytes(out)


class Run(SimRun):
    """A folder with a state file and a trace for the simulated keyboard."""

    def __init__(self, test, faults=None):
        super().__init__(test, ARGS.program, faults, configured=True)

    def sent(self):
        """The data bytes the keyboard received, every attempt, as hex text."""
        if not os.path.exists(self.trace):
            return []
        return [line.split()[1] for line in self.lines() if line.startswith("tx ")]

    def key_pages(self):
        """The page of every key-code packet sent with the mouse port off."""
        lines = self.lines()
        sent = [l.split()[1] for l in lines[lines.index("cc A7"):] if l.startswith("tx ")]
        return [int(b, 16) - 7 for b in sent[3::5]]


def hexes(*values):
    return ["%02X" % v for v in values]


class Settings(unittest.TestCase):
    def test_each_setting_is_one_packet_and_lands_in_memory(self):
        cases = [
            (["set", "buzzer", "on"], 2, 0),
            (["set", "buzzer", "off"], 2, 1),
            (["set", "delay", "0"], 3, 0),
            (["set", "delay", "63"], 3, 63),
            (["set", "msr-sentinels", "on"], 4, 0),
            (["set", "msr-sentinels", "off"], 4, 1),
            (["set", "msr-cr", "on"], 5, 0),
            (["set", "msr-cr", "off"], 5, 1),
        ]
        for args, setting, value in cases:
            with self.subTest(args=args):
                r = Run(self)
                done = r.tq780(*args)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("accepted by the simulated keyboard", done.stdout)
                self.assertEqual(r.sent(), hexes(0xF1, value, setting, 0, 0xF4))
                self.assertEqual(r.memory()["settings"][str(setting)], value)

    def test_json_gives_one_object_with_the_result(self):
        r = Run(self)
        done = r.tq780("--json", "set", "msr-cr", "off")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(len(lines), 1)
        result = json.loads(lines[0])
        self.assertEqual((result["result"], result["status"], result["link"]),
                         ("ok", 0, "simulated keyboard"))
        # Global options stand after the subcommand too.
        r2 = Run(self)
        done = r2.tq780("set", "buzzer", "off", "--json")
        self.assertEqual(json.loads(done.stdout)["setting"], "buzzer")

    def test_values_out_of_range_are_usage_errors_and_send_nothing(self):
        r = Run(self)
        for args in (["set", "delay", "64"], ["set", "delay", "-1"], ["set", "buzzer", "maybe"],
                     ["type", "klingon"], ["frobnicate"], [], ["program", "x.KEY", "--keys", "85"],
                     ["program", "x.KEY", "--log", "l.txt"]):
            with self.subTest(args=args):
                self.assertEqual(r.tq780(*args).returncode, 2)
        self.assertEqual(r.lines(), [])

    def test_an_empty_key_list_is_a_usage_error(self):
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        r.write("shop.toml", TOML.encode())
        for file in ("MINE.KEY", "shop.toml"):
            for keys in ("", "  ", ","):
                with self.subTest(file=file, keys=keys):
                    done = r.tq780("program", file, "--keys", keys, "--data", ARGS.data)
                    self.assertEqual(done.returncode, 2, done.stderr)
                    self.assertIn("--keys", done.stderr)
        self.assertEqual(r.lines(), [])

    def test_the_word_not_understood_is_named(self):
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        for args, word, choices in ((["prgram", "MINE.KEY"], "prgram", "program"),
                                    (["set", "foo", "on"], "foo", "buzzer"),
                                    (["set", "buzzer", "on", "loud"], "loud", None),
                                    (["program", "MINE.KEY", "x.KEY"], "x.KEY", None),
                                    (["set"], None, "msr-cr"),
                                    ([], None, "manufacture")):
            with self.subTest(args=args):
                done = r.tq780(*args)
                self.assertEqual(done.returncode, 2)
                self.assertNotIn("A subcommand is required", done.stderr)
                if word:
                    self.assertIn("'%s'" % word, done.stderr)
                if choices:
                    self.assertIn(choices, done.stderr)
        self.assertEqual(r.lines(), [])

    def test_the_man_page_names_every_command(self):
        r = Run(self)
        usage = r.tq780("--help").stdout
        commands = re.findall(r"^  (\w+)\s", usage.split("Subcommands:")[1], re.M)
        self.assertIn("legends", commands)
        page = read_text(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                      "packaging", "man", "tq780.1.scd"))
        described = page.split("# COMMANDS")[1].split("# OPTIONS")[0]
        for command in commands:
            self.assertIn("\n*%s*" % command, described, command)
            self.assertIn("*%s*" % command, page.split("# DESCRIPTION")[0], command)

    def test_help_and_version(self):
        r = Run(self)
        for sub in ([], ["program"], ["set"], ["set", "delay"], ["type"], ["reset"],
                    ["manufacture"]):
            done = r.tq780(*sub, "--help")
            self.assertEqual(done.returncode, 0, sub)
            self.assertIn("Usage:", done.stdout)
        done = r.tq780("--version")
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout, r"^tq780 \d+\.\d+\.\d+")


class KeyboardType(unittest.TestCase):
    def test_german_sends_the_type_then_its_table(self):
        r = Run(self)
        done = r.tq780("type", "german", "--data", ARGS.data)
        self.assertEqual(done.returncode, 0, done.stderr)
        table = parse_cod(os.path.join(ARGS.data, "TQ780-GR.COD"))
        sent = r.sent()
        self.assertEqual(sent[:5], hexes(0xF1, 0x10, 0x01, 0x00, 0xF4))
        self.assertEqual(len(sent), 5 + 128 * 8)
        self.assertEqual(sent[5:13], hexes(0xF1, table[0] & 0xFF, 0, 4, table[1] & 0xFF, 1, 4, 0xF4))
        memory = r.memory()
        self.assertEqual(memory["settings"]["1"], 0x10)
        self.assertEqual(memory["charTable"], [v & 0xFF for v in table])

    def test_a_missing_cod_file_sends_nothing(self):
        r = Run(self)
        done = r.tq780("type", "spanish")  # no COD files in the run's folder
        self.assertEqual(done.returncode, 3)
        self.assertIn("TQ780-SP.COD", done.stderr)
        self.assertEqual(r.lines(), [])


class Reset(unittest.TestCase):
    def test_reset_is_the_byte_ff(self):
        r = Run(self)
        done = r.tq780("reset")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(r.sent(), ["FF"])
        self.assertEqual(r.memory()["resets"], 1)


class Manufacture(unittest.TestCase):
    def test_position_codes_settings_and_us_table(self):
        r = Run(self)
        codes = [(7 * p + 3) % 256 for p in range(84)]
        r.write("codes.txt", "".join(" %d \r\n" % c for c in codes).encode())
        done = r.tq780("manufacture", "--position-codes", "codes.txt", "--data", ARGS.data)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(r.sent()), 420 + 30 + 645)
        memory = r.memory()
        self.assertEqual(memory["positionCodes"], codes)
        self.assertEqual([memory["settings"][str(i)] for i in range(6)], [0] * 6)
        self.assertEqual(memory["charTable"],
                         [v & 0xFF for v in parse_cod(os.path.join(ARGS.data, "TQ780-US.COD"))])

    def test_without_a_file_the_data_folder_gets_one_with_no_keys(self):
        r = Run(self)
        shutil.copy(os.path.join(ARGS.data, "TQ780-US.COD"), r.dir)
        done = r.tq780("manufacture")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read_bytes(r.path("TQ780.KEY")), b" 96 \r\n" * 128)
        self.assertEqual(r.memory()["positionCodes"], [96] * 84)

    def test_files_that_cannot_be_used_send_nothing(self):
        r = Run(self)
        shutil.copy(os.path.join(ARGS.data, "TQ780.KEY"), r.path("keymap.KEY"))  # binary
        for args in (["--position-codes", "missing.txt"], ["--position-codes", "keymap.KEY"]):
            with self.subTest(args=args):
                done = r.tq780("manufacture", *args, "--data", ARGS.data)
                self.assertEqual(done.returncode, 3)
                self.assertIn(args[1], done.stderr)
        self.assertFalse(os.path.exists(r.path("missing.txt")))
        r.write("codes.txt", b" 1 \r\n" * 84)
        done = r.tq780("manufacture", "--position-codes", "codes.txt")  # no U.S. table here
        self.assertEqual(done.returncode, 3)
        self.assertIn("TQ780-US.COD", done.stderr)
        self.assertEqual(r.lines(), [])

    def test_a_refused_step_is_named(self):
        # The first packet's start byte is refused seven times: step 1 fails there, and the
        # run ends without sending the rest.
        r = Run(self, faults="fe@1-7")
        r.write("codes.txt", b" 1 \r\n" * 84)
        done = r.tq780("manufacture", "--position-codes", "codes.txt", "--data", ARGS.data)
        self.assertEqual(done.returncode, 1)
        self.assertIn("position codes not accepted", done.stderr)
        self.assertIn("settings, keyboard type not sent", done.stderr)
        self.assertEqual(r.sent(), ["F1"] * 7)


KEY_MAP = key_map({
    1: [0x1C, 0xF0, 0x1C],
    5: list(range(1, 65)),                # a full key: no end marker
    84: [0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12],
}, filler=0xF7)                           # what follows a key's codes is not sent

# A count the console's editor never writes: the file is refused by every command.
COUNT_70_MAP = key_map({9: (70, list(range(0x20, 0x60)))})


# What a key map holds that a layout can: counts up to 64, unused code bytes 0.
ROUND_TRIP_MAP = key_map({
    1: [0x1C, 0xF0, 0x1C],
    5: list(range(1, 65)),
    84: [0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12],
})


class ProgramKeyMap(unittest.TestCase):
    def console_download(self, data):
        """What the console's download of all keys sends for a key map loaded by name."""
        trace = tempfile.mktemp(prefix="tq780-console-trace-")
        self.addCleanup(lambda: os.path.exists(trace) and os.remove(trace))

        def prepare(workdir):
            with open(os.path.join(workdir, "MINE.KEY"), "wb") as f:
                f.write(data)

        with ConsoleRun(ARGS.console, ARGS.data, env={"TQ780_SIM_TRACE": trace},
                        prepare=prepare) as run:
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
            self.assertEqual(run.text(24, 65, 14), "PROGRAM OK    ")
        lines = read_text(trace).splitlines()
        return lines[lines.index("cc D1"):]

    def test_a_key_map_goes_as_the_console_sends_it(self):
        expected = self.console_download(KEY_MAP)
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        done = r.tq780("program", "MINE.KEY")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("84 keys programmed on the simulated keyboard", done.stdout)
        self.assertEqual(r.lines(), expected)
        keys = r.memory()["keys"]
        self.assertEqual(keys["1"], [0x1C, 0xF0, 0x1C])
        self.assertEqual(keys["5"], list(range(1, 65)))
        self.assertEqual(keys["9"], [])
        self.assertEqual(keys["84"], [0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12])
        # Standard error is not a terminal: no progress there.
        self.assertEqual([l for l in done.stderr.splitlines() if l.startswith("key ")], [])

    def test_a_terminal_gets_a_bar_redrawn_in_place(self):
        import pty
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        master, slave = pty.openpty()
        try:
            done = subprocess.run([ARGS.program, "program", "MINE.KEY"], cwd=r.dir, env=r.env,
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
            if slave is not None:
                os.close(slave)
            os.close(master)
        self.assertEqual(done.returncode, 0)
        text = shown.decode()
        self.assertIn("\r[", text)
        self.assertIn("key 84 of 84", text)
        self.assertRegex(text, r"key 42 of 84, \d+ of \d+ bytes, \d+ s left")
        self.assertNotIn("key 1 (1 of 84)", text)  # no plain lines on a terminal

    def test_listed_keys_only(self):
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        done = r.tq780("program", "MINE.KEY", "--keys", "84,1", "--quiet")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual((done.stdout, done.stderr), ("", ""))
        pages = {int(b, 16) for b in r.sent()[3::5]}
        self.assertEqual(pages, {1 + 7, 84 + 7})

    def test_a_refused_key_is_named_and_ends_the_download(self):
        # Empty keys are one packet each: bytes 21.. are key 5's.
        r = Run(self, faults="fe@21-27")
        r.write("EMPTY.KEY", key_map({}))
        done = r.tq780("program", "EMPTY.KEY")
        self.assertEqual(done.returncode, 1)
        self.assertIn("key 5 not accepted by the simulated keyboard", done.stderr)
        pages = {int(b, 16) for b in r.sent()[3::5]}
        self.assertNotIn(6 + 7, pages)

    def test_a_key_map_is_refused_by_every_command_alike(self):
        r = Run(self)
        r.write("COUNT70.KEY", COUNT_70_MAP)
        noise = bytes((i * 167 + 13) % 256 for i in range(5460))  # counts far above 64
        r.write("NOISE.KEY", noise)
        for name, why in (("COUNT70.KEY", "key 9 has a code count of 70"),
                          ("NOISE.KEY", "above 64")):
            with self.subTest(name=name):
                said = set()
                for args in (["program", name], ["program", name, "--keys", "9"],
                             ["show", name], ["convert", name, "out.toml"]):
                    done = r.tq780(*args)
                    self.assertEqual(done.returncode, 3, (args, done.stderr))
                    self.assertIn(why, done.stderr)
                    said.add(done.stderr)
                self.assertEqual(len(said), 1, said)  # one reader, one verdict
        self.assertEqual(r.lines(), [])
        self.assertFalse(os.path.exists(r.path("out.toml")))

    def test_files_that_cannot_be_read(self):
        r = Run(self)
        r.write("SHORT.KEY", KEY_MAP[:-1])
        r.write("layout.txt", b"hello")
        for name, why in (("SHORT.KEY", "5460 bytes"), ("NONE.KEY", "no such file"),
                          ("layout.txt", "not a layout")):
            with self.subTest(name=name):
                done = r.tq780("program", name)
                self.assertEqual(done.returncode, 3)
                self.assertIn(name, done.stderr)
                self.assertIn(why, done.stderr)
        self.assertEqual(r.lines(), [])


TOML = """format = "tq780-layout 1"
codepage = "cp1252"

[settings]
buzzer = false
delay = 20
msr-sentinels = true
msr-cr = false
type = "german"

[[key]]
number = 3
label = "Tax"
text = "aB!{Enter}{Up}{Ctrl+C}{{"

[[key]]
number = 10
label = "Total"
block = "2x1"

[[key]]
number = 17
codes = "12 1C F0 1C F0 12"
"""

SHIFT, RELEASE = 0x12, 0xF0


def stroke(*make):
    """Press and release of one key (with an E0 prefix when given first)."""
    if make[0] == 0xE0:
        return [0xE0, make[1], 0xE0, RELEASE, make[1]]
    return [make[0], RELEASE, make[0]]


def shifted(make):
    return [SHIFT] + stroke(make) + [RELEASE, SHIFT]


class ProgramLayout(unittest.TestCase):
    def test_text_layout_settings_first_then_keys_with_the_mouse_port_off(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        done = r.tq780("program", "shop.toml", "--data", ARGS.data)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = r.lines()
        # Settings, then A7 (mouse port off), the 84 keys, A8 (on again).
        self.assertEqual(r.sent()[:5], hexes(0xF1, 1, 2, 0, 0xF4))
        off, on = lines.index("cc A7"), lines.index("cc A8")
        self.assertLess(off, on)
        pages = r.key_pages()
        self.assertEqual(sorted(set(pages)), list(range(1, 85)))
        self.assertEqual(pages, sorted(pages))
        memory = r.memory()
        self.assertEqual([memory["settings"][k] for k in ("2", "3", "4", "5", "1")],
                         [1, 20, 0, 1, 0x10])
        gr = parse_cod(os.path.join(ARGS.data, "TQ780-GR.COD"))
        self.assertEqual(memory["charTable"], [v & 0xFF for v in gr])
        # Letters, a shifted symbol, named keys with E0 and a held modifier, a brace.
        self.assertEqual(memory["keys"]["3"],
                         stroke(0x1C) + shifted(0x32) + shifted(0x16) + stroke(0x5A) +
                         stroke(0xE0, 0x75) + [0x14] + stroke(0x21) + [RELEASE, 0x14] +
                         shifted(0x54))
        # Key 10 is the left half of a wide key: it goes out empty, key 17 carries the codes.
        self.assertEqual(memory["keys"]["10"], [])
        self.assertEqual(memory["keys"]["17"], shifted(0x1C))

    def test_codes_on_a_blocks_top_left_key_go_out_through_its_master(self):
        r = Run(self)
        r.write("wide.toml", b'format = "tq780-layout 1"\n[[key]]\nnumber = 10\n'
                             b'codes = "1C F0 1C"\nblock = "2x1"\n')
        done = r.tq780("program", "wide.toml")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("lies in the block", done.stderr)
        self.assertEqual(r.memory()["keys"]["10"], [])
        self.assertEqual(r.memory()["keys"]["17"], [0x1C, 0xF0, 0x1C])

    def test_codes_on_a_key_that_goes_out_empty_are_warned_about(self):
        # With the master listed, the file says key 10 holds codes of its own: they go nowhere.
        r = Run(self)
        r.write("wide.toml", b'format = "tq780-layout 1"\n[[key]]\nnumber = 10\n'
                             b'codes = "1C F0 1C"\nblock = "2x1"\n[[key]]\nnumber = 17\n')
        done = r.tq780("program", "wide.toml")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("key 10 lies in the block of key 17", done.stderr)
        self.assertEqual(r.memory()["keys"]["10"], [])
        self.assertEqual(r.memory()["keys"]["17"], [])

    def test_listed_keys_take_their_block_along(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        done = r.tq780("program", "shop.toml", "--keys", "17", "--data", ARGS.data, "--quiet")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(set(r.key_pages())), [10, 17])

    def test_a_text_layout_that_cannot_be_parsed_names_key_and_column(self):
        r = Run(self)
        r.write("bad.toml", TOML.replace("{Ctrl+C}", "{Hyper}").encode())
        done = r.tq780("program", "bad.toml", "--data", ARGS.data)
        self.assertEqual(done.returncode, 3)
        self.assertIn("bad.toml", done.stderr)
        self.assertIn("3", done.stderr)
        self.assertRegex(done.stderr, r"(?i)column")
        self.assertEqual(r.lines(), [])

    def test_a_missing_table_for_the_type_sends_nothing(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        done = r.tq780("program", "shop.toml")  # no COD files in the run's folder
        self.assertEqual(done.returncode, 3)
        self.assertIn("TQ780-GR.COD", done.stderr)
        self.assertEqual(r.lines(), [])

    def test_a_refused_setting_is_named_and_no_key_is_sent(self):
        r = Run(self, faults="absent")
        r.write("shop.toml", TOML.encode())
        done = r.tq780("program", "shop.toml", "--data", ARGS.data)
        self.assertEqual(done.returncode, 1)
        self.assertIn("setting buzzer not accepted by the simulated keyboard", done.stderr)
        self.assertNotIn("cc A7", r.lines())


class ShowAndConvert(unittest.TestCase):
    def test_round_trips_keep_the_bytes(self):
        r = Run(self)
        r.write("MINE.KEY", ROUND_TRIP_MAP)
        for a, b in (("MINE.KEY", "mine.toml"), ("mine.toml", "BACK.KEY"),
                     ("mine.toml", "mine.bin"), ("mine.bin", "again.toml"),
                     ("again.toml", "again.bin")):
            done = r.tq780("convert", a, b)
            self.assertEqual(done.returncode, 0, (a, b, done.stderr))
        self.assertEqual(read_bytes(r.path("BACK.KEY")), ROUND_TRIP_MAP)
        self.assertEqual(len(read_bytes(r.path("mine.bin"))), 13192)
        self.assertEqual(read_bytes(r.path("again.bin")), read_bytes(r.path("mine.bin")))
        # The text names the strokes beside the codes and lists only keys that are not default.
        text = read_text(r.path("mine.toml"))
        self.assertIn("1C F0 1C", text)
        self.assertIn("# A", text)
        self.assertEqual(text.count("[[key]]"), 3)

    def test_what_a_key_map_cannot_hold_is_one_warning(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        done = r.tq780("convert", "shop.toml", "shop.KEY")
        self.assertEqual(done.returncode, 0, done.stderr)
        warnings = [l for l in done.stderr.splitlines() if "warning" in l]
        self.assertEqual(len(warnings), 1, done.stderr)
        self.assertIn("label", warnings[0])
        self.assertEqual(len(read_bytes(r.path("shop.KEY"))), 5460)

    def test_show_as_table_and_json(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        table = r.tq780("show", "shop.toml")
        self.assertEqual(table.returncode, 0, table.stderr)
        self.assertIn("Total", table.stdout)
        self.assertIn("12 1C F0 1C F0 12", table.stdout)
        self.assertIn("Tax", table.stdout)
        self.assertIn("<Shift>", table.stdout)
        shown = json.loads(r.tq780("show", "shop.toml", "--json").stdout)
        key10, key17 = (next(k for k in shown["keys"] if k["key"] == n) for n in (10, 17))
        self.assertEqual((key10["label"], key10["block"]), ("Total", "2x1"))
        self.assertEqual((key17["codes"], key17["strokes"]), ("12 1C F0 1C F0 12", ["<Shift>", "A"]))
        self.assertEqual(r.lines(), [])  # show reaches no keyboard

    def test_codepages_and_bad_files(self):
        r = Run(self)
        r.write("zh.toml", TOML.replace('label = "Tax"', 'label = "稅"')
                .replace('codepage = "cp1252"', 'codepage = "cp950"').encode())
        self.assertEqual(r.tq780("convert", "zh.toml", "zh.bin").returncode, 0)
        back = r.tq780("--json", "show", "zh.bin", "--codepage", "cp950")
        key3 = next(k for k in json.loads(back.stdout)["keys"] if k["key"] == 3)
        self.assertEqual(key3["label"], "稅")
        self.assertEqual(r.tq780("convert", "zh.toml", "x.bin", "--codepage", "koi8").returncode, 2)
        # A label the code page cannot hold is an error naming the file.
        done = r.tq780("convert", "zh.toml", "x.bin", "--codepage", "cp1252")
        self.assertEqual(done.returncode, 3)
        self.assertIn("x.bin", done.stderr)
        for args in (["show", "none.toml"], ["convert", "zh.toml", "out.txt"],
                     ["convert", "none.bin", "x.toml"]):
            self.assertEqual(r.tq780(*args).returncode, 3, args)


LONG_LABEL = "Subtotal before tax and tip"  # 27 characters, 21 fit a key table


class ConvertLosesNothingUnsaid(unittest.TestCase):
    def test_each_cut_label_is_one_warning_naming_the_key_and_what_was_lost(self):
        r = Run(self)
        r.write("long.toml", ('format = "tq780-layout 1"\ncodepage = "cp950"\n'
                              '[settings]\nbuzzer = true\ndelay = 0\n'  # a key table holds them
                              '[[key]]\nnumber = 2\nlabel = "%s"\n'
                              '[[key]]\nnumber = 7\nlabel = "總計金額含稅與服務費用合計"\n'
                              '[[key]]\nnumber = 8\nlabel = "short"\n' % LONG_LABEL).encode())
        for quiet in ([], ["--quiet"]):  # a warning is not chatter: --quiet keeps it
            with self.subTest(quiet=quiet):
                done = r.tq780(*quiet, "convert", "long.toml", "long.bin")
                self.assertEqual(done.returncode, 0, done.stderr)
                warnings = [l for l in done.stderr.splitlines() if "warning" in l]
                self.assertEqual(len(warnings), 2, done.stderr)
                self.assertIn("key 2", warnings[0])
                self.assertIn('"%s" is lost' % LONG_LABEL[21:], warnings[0])
                self.assertIn("key 7", warnings[1])
                self.assertIn('"用合計" is lost', warnings[1])  # 10 of 13 fit in 21 bytes
        back = json.loads(r.tq780("--json", "show", "long.bin", "--codepage", "cp950").stdout)
        labels = {k["key"]: k["label"] for k in back["keys"]}
        self.assertEqual((labels[2], labels[7], labels[8]),
                         (LONG_LABEL[:21], "總計金額含稅與服務費", "short"))
        done = r.tq780("--json", "convert", "long.toml", "again.bin")
        self.assertEqual(len(json.loads(done.stdout)["warnings"]), 2)

    def test_what_a_key_map_cannot_hold_names_the_keys(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        done = r.tq780("convert", "shop.toml", "shop.KEY")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("labels (keys 3, 10)", done.stderr)
        self.assertIn("merged keys (key 10)", done.stderr)
        self.assertIn("settings (buzzer, delay, msr-sentinels, msr-cr, type)", done.stderr)

    def test_the_input_is_never_the_output(self):
        r = Run(self)
        text = TOML + "# kept by hand\n"
        r.write("shop.toml", text.encode())
        os.link(r.path("shop.toml"), r.path("hard.toml"))
        os.symlink("shop.toml", r.path("soft.toml"))
        os.makedirs(r.path("sub"))
        for out in ("shop.toml", "./shop.toml", "hard.toml", "soft.toml", "sub/../shop.toml"):
            with self.subTest(out=out):
                done = r.tq780("convert", "shop.toml", out)
                self.assertEqual(done.returncode, 3, done.stderr)
                self.assertIn("same file", done.stderr)
                self.assertEqual(read_text(r.path("shop.toml")), text)
        done = r.tq780("convert", "shop.toml", "copy.toml")  # a new file is still written
        self.assertEqual(done.returncode, 0, done.stderr)


class JsonResults(unittest.TestCase):
    MEMBERS = {"status", "result", "message", "link", "warnings"}

    def one_object(self, done):
        lines = done.stdout.splitlines()
        self.assertEqual(len(lines), 1, done.stdout)
        result = json.loads(lines[0])
        self.assertLessEqual(self.MEMBERS, set(result), result)
        return result

    def test_a_file_name_that_is_not_utf8_is_escaped(self):
        r = Run(self)
        raw = os.fsencode(r.dir) + b"/caf\xe9"
        with open(raw + b".KEY", "wb") as f:
            f.write(KEY_MAP)
        name = "caf\udce9"  # the name as Python passes those bytes on
        for args, status in ((["program", name + ".KEY"], 0), (["show", name + ".KEY"], 0),
                             (["convert", name + ".KEY", name + ".toml"], 0),
                             (["program", name + "-none.KEY"], 3)):
            with self.subTest(args=args):
                done = subprocess.run([ARGS.program, "--json", *args], capture_output=True,
                                      cwd=r.dir, env=r.env, timeout=120)
                self.assertEqual(done.returncode, status, done.stderr)
                result = self.one_object(subprocess.CompletedProcess(
                    done.args, done.returncode, done.stdout.decode("utf-8"), ""))
                self.assertEqual(result["status"], status)
                self.assertIn("caf\\xE9", result["message"])
        self.assertEqual(r.memory()["keys"]["1"], [0x1C, 0xF0, 0x1C])
        self.assertTrue(os.path.exists(raw + b".toml"))

    def test_every_result_has_the_common_members(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        r.write("wide.toml", b'format = "tq780-layout 1"\n[[key]]\nnumber = 10\n'
                             b'codes = "1C F0 1C"\nblock = "2x1"\n[[key]]\nnumber = 17\n')
        shown = self.one_object(r.tq780("--json", "show", "shop.toml"))
        self.assertEqual((shown["status"], shown["result"], shown["link"], shown["warnings"]),
                         (0, "ok", "simulated keyboard", []))
        self.assertEqual(len(shown["keys"]), 84)
        failed = self.one_object(r.tq780("--json", "show", "none.toml"))
        self.assertEqual((failed["status"], failed["result"]), (3, "failed"))
        # Plain mode warns of the codes a block does not send; JSON keeps the warning.
        programmed = self.one_object(r.tq780("--json", "program", "wide.toml"))
        self.assertEqual(programmed["status"], 0)
        self.assertEqual(len(programmed["warnings"]), 1)
        self.assertIn("key 10 lies in the block of key 17", programmed["warnings"][0])

    def test_a_usage_error_prints_no_json(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        for args in (["--json", "frobnicate"], ["--json", "set", "delay", "64"],
                     ["--json", "program", "shop.toml", "--keys", ""],
                     ["--json", "show", "shop.toml", "--codepage", "koi8"],
                     ["--json", "legends", "shop.toml", "-o", "x.pdf", "--paper", "1x1"]):
            with self.subTest(args=args):
                done = r.tq780(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertNotEqual(done.stderr, "")


class Messages(unittest.TestCase):
    def test_a_failed_write_to_standard_output_is_status_3(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        for args in (["show", "shop.toml"], ["--json", "show", "shop.toml"], ["reset"]):
            with self.subTest(args=args):
                with open("/dev/full", "w") as full:
                    done = subprocess.run([ARGS.program, *args], stdout=full,
                                          stderr=subprocess.PIPE, text=True, cwd=r.dir,
                                          env=r.env, timeout=60)
                self.assertEqual(done.returncode, 3, done.stderr)
                self.assertIn("standard output", done.stderr)

    def test_quiet_keeps_the_output_asked_for(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        plain, quiet = r.tq780("show", "shop.toml"), r.tq780("--quiet", "show", "shop.toml")
        self.assertEqual(quiet.returncode, 0, quiet.stderr)
        self.assertIn("Total", quiet.stdout)
        self.assertEqual(quiet.stdout, plain.stdout)

    def test_a_missing_cod_file_is_called_missing_with_the_folders(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        r.env["XDG_DATA_HOME"] = r.path("data-home")
        for args, name in ((["program", "shop.toml"], "TQ780-GR.COD"),
                           (["type", "spanish"], "TQ780-SP.COD"),
                           (["program", "shop.toml", "--data", r.path("empty")], "TQ780-GR.COD")):
            with self.subTest(args=args):
                done = r.tq780(*args)
                self.assertEqual(done.returncode, 3, done.stderr)
                self.assertIn(name + " is missing", done.stderr)
                if "--data" in args:
                    self.assertIn(r.path("empty"), done.stderr)
                else:
                    self.assertIn("the working folder", done.stderr)
                    self.assertIn(r.path("data-home/tq780"), done.stderr)
        self.assertEqual(r.lines(), [])

    def test_a_size_out_of_range_gets_a_short_message(self):
        r = Run(self)
        r.write("shop.toml", TOML.encode())
        for args in (["--pitch", "0"], ["--pitch", "-3"], ["--pitch", "x"], ["--inset", "-1"]):
            with self.subTest(args=args):
                done = r.tq780("legends", "shop.toml", "-o", "x.pdf", *args)
                self.assertEqual(done.returncode, 2)
                self.assertIn(args[0], done.stderr)
                self.assertIn("millimetres", done.stderr)
                self.assertLess(len(done.stderr), 200, done.stderr)

    def test_one_keyboard_is_singular(self):
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        done = r.tq780("--quiet", "program", "MINE.KEY", "--repeat", stdin="\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"  1 keyboard: 1 programmed, 0 failed\n$")

    def test_the_code_page_variable_is_honoured(self):
        r = Run(self)
        r.write("zh.toml", TOML.replace('label = "Tax"', 'label = "稅"')
                .replace('codepage = "cp1252"', 'codepage = "cp950"').encode())
        self.assertEqual(r.tq780("convert", "zh.toml", "zh.bin").returncode, 0)
        for value in ("cp950", "950", "BIG5"):
            with self.subTest(value=value):
                r.env["TQ780_CODEPAGE"] = value
                shown = json.loads(r.tq780("--json", "show", "zh.bin").stdout)
                self.assertEqual(next(k for k in shown["keys"] if k["key"] == 3)["label"], "稅")
                done = r.tq780("convert", "zh.bin", "back.toml")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn('"稅"', read_text(r.path("back.toml")))
        r.env["TQ780_CODEPAGE"] = "cp936"  # the option wins over the variable
        shown = json.loads(r.tq780("--json", "show", "zh.bin", "--codepage", "cp950").stdout)
        self.assertEqual(next(k for k in shown["keys"] if k["key"] == 3)["label"], "稅")
        r.env["TQ780_CODEPAGE"] = "klingon"
        done = r.tq780("show", "zh.bin")
        self.assertEqual(done.returncode, 2)
        self.assertIn("TQ780_CODEPAGE", done.stderr)


class ExitStatus(unittest.TestCase):
    def test_no_answer_is_1_and_a_link_that_cannot_open_is_4(self):
        r = Run(self, faults="absent")
        r.write("MINE.KEY", KEY_MAP)
        for args in (["set", "buzzer", "on"], ["set", "delay", "5"], ["reset"],
                     ["program", "MINE.KEY"], ["type", "us", "--data", ARGS.data]):
            with self.subTest(args=args):
                done = r.tq780(*args)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("not accepted by the simulated keyboard", done.stderr)
        for env, args in (({"TQ780_SIM_FAULTS": "sometimes"}, []),
                          ({}, ["--link", "nowhere"]),
                          ({"TQ780_LINK": "nowhere"}, [])):
            with self.subTest(env=env, args=args):
                r2 = Run(self)
                r2.env.update(env)
                done = r2.tq780(*args, "reset")
                self.assertEqual(done.returncode, 4, done.stderr)
                self.assertIn("cannot open the link", done.stderr)
                self.assertEqual(r2.lines(), [])

    def test_link_option_wins_over_the_environment_and_the_configuration(self):
        r = Run(self)
        r.env["TQ780_LINK"] = "nowhere"
        done = r.tq780("--link", "sim", "reset")
        self.assertEqual(done.returncode, 0, done.stderr)
        del r.env["TQ780_LINK"]
        os.makedirs(r.path(".config/tq780"))
        r.write(".config/tq780/tq780.toml", b'link = "nowhere"\n')
        done = r.tq780("reset")
        self.assertEqual(done.returncode, 4)
        self.assertIn("nowhere", done.stderr)
        r.write("shop.toml", b'format = "tq780-layout 1"\n')
        done = r.tq780("program", "shop.toml")  # a layout goes over the same link
        self.assertEqual(done.returncode, 4)
        done = r.tq780("--link", "sim", "program", "shop.toml")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(r.lines().count("cc A7"), 1)


class FaultCount(unittest.TestCase):
    def test_the_count_runs_over_the_whole_command(self):
        # A command holds the keyboard from its first byte to its last and opens the link
        # once, whatever the file: only the command's first byte is the rule's byte 1.
        def unanswered(run):
            lines = run.lines()
            return sum(1 for a, b in zip(lines, lines[1:]) if a.startswith("tx ") and
                       b.startswith("to "))

        r = Run(self, faults="mute@1")
        r.write("s.toml", b'format = "tq780-layout 1"\n[settings]\nbuzzer = true\ndelay = 3\n')
        done = r.tq780("program", "s.toml", "--keys", "1,2")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(unanswered(r), 1)  # the buzzer's first byte, not the delay's nor a key's
        r2 = Run(self, faults="mute@1")
        r2.write("MINE.KEY", KEY_MAP)
        done = r2.tq780("program", "MINE.KEY", "--keys", "1,2")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(unanswered(r2), 1)


class Configuration(unittest.TestCase):
    def config(self, r, text):
        os.makedirs(r.path(".config/tq780"), exist_ok=True)
        return r.write(".config/tq780/tq780.toml", text.encode())

    def test_an_entry_the_file_cannot_hold_stops_every_program(self):
        # Without the check each of these went to the simulated keyboard with status 0.
        for text, line, entry in (('Link = "serio:serio99"\n', 1, '"Link"'),
                                  ('# the shop\n[keyboard]\nlink = "serio:serio99"\n', 2,
                                   "[keyboard]")):
            with self.subTest(text=text):
                r = Run(self)
                path = self.config(r, text)
                r.write("shop.toml", b'format = "tq780-layout 1"\n')
                r.write("MINE.KEY", KEY_MAP)
                for args in (["reset"], ["program", "MINE.KEY"], ["program", "shop.toml"]):
                    done = r.tq780(*args)
                    self.assertEqual(done.returncode, 4, (args, done.stderr))
                    self.assertIn("%s:%d: unknown" % (path, line), done.stderr)
                    self.assertIn(entry, done.stderr)
                console = subprocess.run([ARGS.console], capture_output=True, text=True,
                                         cwd=r.dir, env=r.env, stdin=subprocess.DEVNULL,
                                         timeout=60)
                self.assertNotEqual(console.returncode, 0)
                self.assertIn("%s:%d: unknown" % (path, line), console.stderr)
                self.assertEqual(r.lines(), [])

    def test_the_message_names_where_the_link_came_from(self):
        r = Run(self)
        r.env["TQ780_SYSFS"] = r.path("sys")  # no port at all
        os.makedirs(r.path("sys/bus/serio/devices"))
        path = self.config(r, 'link = "serio:serio98"\n')
        r.write("shop.toml", b'format = "tq780-layout 1"\n')
        r.write("MINE.KEY", KEY_MAP)
        cases = (({}, [], '%s: link = "serio:serio98": ' % path),
                 ({}, ["--link", "serio:serio97"], "--link serio:serio97: "),
                 ({"TQ780_LINK": "serio:serio96"}, [], "TQ780_LINK=serio:serio96: "))
        for env, option, said in cases:
            # The key map goes through the command line's own link, a layout through the
            # port driver's.
            for file in ("MINE.KEY", "shop.toml"):
                with self.subTest(said=said, file=file):
                    r.env.pop("TQ780_LINK", None)
                    r.env.update(env)
                    done = r.tq780(*option, "program", file)
                    self.assertEqual(done.returncode, 4, done.stderr)
                    self.assertIn(said, done.stderr)
                    if not env:
                        self.assertNotIn("TQ780_LINK", done.stderr)
        self.assertEqual(r.lines(), [])


class Station(unittest.TestCase):
    def test_one_line_per_keyboard_and_a_summary_on_ctrl_c(self):
        # Each keyboard of empty keys takes 420 bytes: the 2nd keyboard's key 3 is refused.
        r = Run(self, faults="fe@431-437")
        r.write("EMPTY.KEY", key_map({}))
        log = r.path("station.log")
        p = subprocess.Popen([ARGS.program, "program", "EMPTY.KEY", "--repeat", "--log", log,
                              "--quiet"], cwd=r.dir, env=r.env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            got = []
            for _ in range(3):
                p.stdin.write("\n")
                p.stdin.flush()
                got.append(p.stdout.readline())  # the handshake: its line is out
            p.send_signal(signal.SIGINT)
            rest, err = p.communicate(timeout=60)
        finally:
            if p.poll() is None:
                p.kill()
        self.assertRegex(got[0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  keyboard 1  ok\n$")
        self.assertRegex(got[1], r"  keyboard 2  FAILED  key 3  ")
        self.assertRegex(got[2], r"  keyboard 3  ok\n$")
        self.assertRegex(rest, r"3 keyboards: 2 programmed, 1 failed\n$")
        self.assertEqual(p.returncode, 1, err)
        self.assertEqual(read_text(log), "".join(got) + rest)

    def test_sigterm_and_hangup_end_it_with_its_summary(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig.name):
                r = Run(self)
                r.write("MINE.KEY", KEY_MAP)
                p = subprocess.Popen([ARGS.program, "program", "MINE.KEY", "--repeat", "--quiet"],
                                     cwd=r.dir, env=r.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    p.stdin.write("\n")
                    p.stdin.flush()
                    first = p.stdout.readline()  # the handshake: keyboard 1 is done
                    p.send_signal(sig)
                    rest, err = p.communicate(timeout=60)
                finally:
                    if p.poll() is None:
                        p.kill()
                self.assertRegex(first, r"  keyboard 1  ok\n$")
                self.assertRegex(rest, r"1 keyboards?: 1 programmed, 0 failed\n$")
                self.assertEqual(p.returncode, 0, err)

    def test_without_an_operator_it_needs_a_real_port(self):
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        done = r.tq780("program", "MINE.KEY", "--repeat", "--plug-in-only", stdin="")
        self.assertEqual(done.returncode, 4, done.stderr)
        self.assertIn("needs a real keyboard port", done.stderr)
        self.assertEqual(r.lines().count("cc D1"), 0)
        done = r.tq780("program", "MINE.KEY", "--plug-in-only", stdin="")
        self.assertEqual(done.returncode, 2, done.stderr)  # only a form of --repeat
        # As a service starts it on the default link: no HOME and a simulated keyboard whose
        # state cannot be written. The refusal is the reason given, and nothing is made in
        # the working folder.
        r.env["TQ780_SIM_STATE"] = r.path("MINE.KEY", "sim-keyboard.json")  # not a folder
        r.env.pop("HOME", None)
        for layout in ("MINE.KEY", "shop.toml"):
            with self.subTest(layout):
                r.write("shop.toml", 'format = "tq780-layout 1"\n')
                done = r.tq780("program", layout, "--repeat", "--plug-in-only", stdin="")
                self.assertEqual(done.returncode, 4, done.stderr)
                self.assertIn("needs a real keyboard port", done.stderr)
                self.assertNotIn("state", done.stderr)
                self.assertFalse(os.path.exists(r.path("tq780")))

    def test_end_of_input_ends_with_all_programmed(self):
        r = Run(self)
        r.write("MINE.KEY", KEY_MAP)
        done = r.tq780("--json", "program", "MINE.KEY", "--repeat", stdin="\n\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        results = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertEqual([x.get("keyboard") for x in results], [1, 2, None])
        self.assertEqual(results[2]["programmed"], 2)
        for result in results:  # each line is a result like any other
            self.assertLessEqual(JsonResults.MEMBERS, set(result), result)
        self.assertEqual((results[2]["status"], results[2]["result"]), (0, "ok"))
        self.assertEqual(r.lines().count("cc D1"), 2)


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--console", required=True)
    p.add_argument("--data", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.data = os.path.abspath(ARGS.data)
    ARGS.program = os.path.abspath(ARGS.program)
    ARGS.console = os.path.abspath(ARGS.console)
    unittest.main(argv=[sys.argv[0]] + rest)
