"""tq780 as a process at the edges of what it reads and says: a code no key can hold in each
layout format, numbers as written, conversions that would change what the keyboard gets,
a state file that is a symbolic link, the words of usage errors, and a manufacture run that
stops before it makes its position code file."""

import argparse
import json
import os
import resource
import signal
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun, key_map  # noqa: E402

ARGS = None
HEADER = 'format = "tq780-layout 1"\n'
KEY_ENTRY = 157


class Run(SimRun):
    def __init__(self, test):
        super().__init__(test, ARGS.program)


def key_table(run, codes_of_key1):
    """A key table whose key 1 holds codes_of_key1, patched into one that convert wrote."""
    run.write("base.toml", HEADER + '[settings]\nbuzzer = true\ndelay = 0\n')
    done = run.tq780("convert", "base.toml", "base.bin")
    assert done.returncode == 0, done.stderr
    with open(run.path("base.bin"), "rb") as f:
        data = bytearray(f.read())
    at = 4
    data[at + 27:at + 29] = struct.pack("<h", len(codes_of_key1))
    for j, code in enumerate(codes_of_key1):
        data[at + 29 + 2 * j:at + 31 + 2 * j] = struct.pack("<h", code)
    return run.write("shop.bin", bytes(data))


class EndMarkerInAKey(unittest.TestCase):
    """F7 ends a key's string on the keyboard: a file that puts it in a key is refused before
    anything is sent, with the key and where it stands."""

    def test_every_format_refuses_it_naming_the_key(self):
        for ext in ("toml", "KEY", "bin"):
            for command in ("program", "show", "convert"):
                with self.subTest(ext=ext, command=command):
                    run = Run(self)
                    if ext == "toml":
                        run.write("shop.toml", HEADER + '[[key]]\nnumber = 3\n'
                                  'codes = "1C F7 32 F0 32"\n')
                        where = "shop.toml:4:9: key 3: codes, column 4: code 2 is F7"
                    elif ext == "KEY":
                        run.write("shop.KEY", key_map(lambda n: [0x1C, 0xF7, 0x32] if n == 3
                                                      else []))
                        # record 3 is bytes 131..195: its count, code 1 at 132, code 2 at 133
                        where = "shop.KEY: key 3: code 2 is F7"
                    else:
                        key_table(run, [0x1C, 0xF7, 0x32])
                        where = "shop.bin: key 1: code 2 is F7"
                    args = [command, "shop." + ext] + (["out.toml"] if command == "convert"
                                                       else [])
                    r = run.tq780(*args)
                    self.assertEqual(r.returncode, 3, r.stderr)
                    self.assertIn(where, r.stderr)
                    if ext == "KEY":
                        self.assertIn("(byte 133 of the file)", r.stderr)
                    self.assertEqual(run.lines(), [])
                    self.assertFalse(os.path.exists(run.path("out.toml")))

    def test_f7_stays_a_label_byte(self):
        run = Run(self)
        run.write("shop.toml", HEADER + '[[key]]\nnumber = 3\nlabel-bytes = "F7"\n'
                  'codes = "1C F0 1C"\n')
        r = run.tq780("show", "shop.toml")
        self.assertEqual(r.returncode, 0, r.stderr)


class NumbersAsWritten(unittest.TestCase):
    def test_delay_is_decimal_and_anything_else_is_no_number(self):
        for text, sent in (("010", 10), ("0", 0), ("63", 63)):
            with self.subTest(text=text):
                run = Run(self)
                r = run.tq780("set", "delay", text)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, "delay %d: accepted by the simulated keyboard\n" % sent)
                self.assertEqual(run.memory()["settings"]["3"], sent)
        for text in ("0x10", " 7", "0b11", "1e1", "-1", "+5", "", "7.0"):
            with self.subTest(text=text):
                run = Run(self)
                r = run.tq780("set", "delay", text)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stderr.splitlines()[0],
                                 "tq780 set delay: '%s' is not a number" % text)
                self.assertEqual(run.lines(), [])
        for text in ("64", "99", "0099", "100000000000000000000000"):
            with self.subTest(text=text):
                r = Run(self).tq780("set", "delay", text)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertEqual(r.stderr.splitlines()[0],
                                 "tq780 set delay: %s is not in 0..63" % text)


class ConversionsKeepWhatTheKeyboardGets(unittest.TestCase):
    def test_a_key_map_keeps_covered_keys_empty_and_says_so(self):
        run = Run(self)
        # key 1 is a 2x1 block over key 8: key 8 is its master, key 1 goes out empty
        run.write("shop.toml", HEADER + '[[key]]\nnumber = 1\nblock = "2x1"\ncodes = "1C F0 1C"\n'
                  '[[key]]\nnumber = 8\ncodes = "32 F0 32"\n')
        r = run.tq780("convert", "shop.toml", "shop.KEY")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("codes of keys their merged key sends empty (key 1)", r.stderr)
        for name in ("shop.toml", "shop.KEY"):
            with self.subTest(name=name):
                run.write("state.json", b"")
                os.remove(run.state)
                done = run.tq780("program", name)
                self.assertEqual(done.returncode, 0, done.stderr)
                keys = run.memory()["keys"]
                self.assertEqual(keys.get("1", []), [])
                self.assertEqual(keys["8"], [0x32, 0xF0, 0x32])

    def test_a_key_table_names_the_settings_it_adds(self):
        for settings, added in (("", "buzzer on and delay 0"), ("buzzer = false\n", "delay 0"),
                                ("delay = 5\n", "buzzer on"), ("buzzer = true\ndelay = 1\n", None)):
            with self.subTest(settings=settings):
                run = Run(self)
                run.write("shop.toml", HEADER + "[settings]\n" + settings)
                r = run.tq780("--json", "convert", "shop.toml", "shop.bin")
                self.assertEqual(r.returncode, 0, r.stderr)
                warnings = json.loads(r.stdout)["warnings"]
                if added:
                    self.assertEqual(len(warnings), 1, warnings)
                    self.assertIn("written as " + added, warnings[0])
                else:
                    self.assertEqual(warnings, [])


class StateFileThatIsALink(unittest.TestCase):
    def test_the_target_is_updated_and_the_link_stays(self):
        for target in ("real.json", "missing.json"):
            with self.subTest(target=target):
                run = Run(self)
                if target == "real.json":
                    self.assertEqual(run.tq780("set", "delay", "3").returncode, 0)
                    os.rename(run.state, run.path(target))
                os.symlink(target, run.state)  # relative, as a person makes it
                r = run.tq780("set", "buzzer", "off")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(os.path.islink(run.state))
                with open(run.path(target)) as f:
                    memory = json.load(f)
                self.assertEqual(memory["settings"]["2"], 1)  # buzzer off
                if target == "real.json":
                    self.assertEqual(memory["settings"]["3"], 3)
                shown = run.tq780("set", "buzzer", "on")
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertEqual(run.memory()["settings"]["2"], 0)


class SimulatedKeyboardsOwnFileTroubles(unittest.TestCase):
    """The simulated keyboard that cannot keep what it takes is a link trouble (status 4),
    told with its file and reason in the message and the JSON."""

    def test_a_full_disk(self):
        def small_files():  # a file size limit stands for the full disk
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))
        for json_mode, command in ((False, ["set", "buzzer", "on"]),
                                   (True, ["set", "buzzer", "on"]), (True, ["program", "a.toml"])):
            with self.subTest(json=json_mode, command=command[0]):
                run = Run(self)
                run.write("a.toml", HEADER + '[[key]]\nnumber = 1\ncodes = "1C"\n')
                r = subprocess.run([ARGS.program] + (["--json"] if json_mode else []) +
                                   command, capture_output=True, text=True,
                                   cwd=run.dir, env=run.env, preexec_fn=small_files, timeout=60)
                self.assertEqual(r.returncode, 4, r.stderr)
                said = json.loads(r.stdout)["message"] if json_mode else r.stderr
                if json_mode:
                    self.assertEqual(json.loads(r.stdout)["status"], 4)
                self.assertIn("cannot write simulated keyboard state " + run.state, said)
                self.assertIn("File too large", said)

    def test_a_read_only_state_file_is_refused_before_anything_is_sent(self):
        run = Run(self)
        self.assertEqual(run.tq780("set", "delay", "3").returncode, 0)
        os.chmod(run.state, 0o444)
        os.remove(run.trace)
        r = run.tq780("--json", "set", "buzzer", "on")
        self.assertEqual(r.returncode, 4, r.stderr)
        said = json.loads(r.stdout)
        self.assertEqual(said["status"], 4)
        self.assertIn(run.state + ": the file is read-only", said["message"])
        self.assertEqual(run.lines(), [])
        self.assertEqual(run.memory()["settings"], {"3": 3})


class OneJsonShapePerCommand(unittest.TestCase):
    """A command names what it was asked in the same members whatever became of it: done,
    refused, or the link not even opened."""

    COMMANDS = [
        (["set", "buzzer", "on"], {"command": "set", "setting": "buzzer", "value": "on"}),
        (["set", "delay", "7"], {"command": "set", "setting": "delay", "value": "7"}),
        (["type", "us"], {"command": "type", "type": "us"}),
        (["reset"], {"command": "reset"}),
        (["program", "shop.toml"], {"command": "program", "file": "shop.toml"}),
        (["program", "shop.KEY"], {"command": "program", "file": "shop.KEY"}),
        (["manufacture", "--position-codes", "codes.txt"],
         {"command": "manufacture", "positionCodes": "codes.txt"}),
    ]

    def outcome(self, args, faults=None, link=None):
        run = Run(self)
        if faults:
            run.env["TQ780_SIM_FAULTS"] = faults
        run.write("shop.toml", HEADER + '[[key]]\nnumber = 1\ncodes = "1C F0 1C"\n')
        run.write("shop.KEY", key_map(lambda n: [0x1C, 0xF0, 0x1C] if n == 1 else []))
        run.write("codes.txt", " 1 \r\n" * 84)
        extra = ["--data", ARGS.data] + (["--link", link] if link else [])
        r = run.tq780("--json", *extra, *args)
        self.assertNotEqual(r.stdout, "", r.stderr)
        return r.returncode, json.loads(r.stdout)

    def test_the_members_of_what_was_asked_are_there_on_every_outcome(self):
        for args, asked in self.COMMANDS:
            for how, kwargs, status in (("done", {}, 0), ("refused", {"faults": "absent"}, 1),
                                        ("no link", {"link": "serio:serio9"}, 4)):
                with self.subTest(command=args, outcome=how):
                    code, said = self.outcome(args, **kwargs)
                    self.assertEqual(code, status, said)
                    self.assertEqual(said["status"], status)
                    for name, value in asked.items():
                        self.assertEqual(said.get(name), value, said)

    def test_a_station_without_an_operator_on_the_simulated_keyboard_says_so(self):
        for name in ("shop.toml", "shop.KEY"):
            with self.subTest(name=name):
                r = Run(self)
                r.write("shop.toml", HEADER)
                r.write("shop.KEY", key_map(lambda n: []))
                done = r.tq780("--json", "program", name, "--repeat", "--plug-in-only")
                self.assertEqual(done.returncode, 4, done.stderr)
                said = json.loads(done.stdout)
                self.assertEqual((said["status"], said["command"], said["file"]),
                                 (4, "program", name))
                self.assertIn("needs a real keyboard port", said["message"])

    def test_a_missing_cod_file_is_named_beside_the_layout(self):
        run = Run(self)
        os.mkdir(run.path("empty"))
        run.write("shop.toml", HEADER + '[settings]\ntype = "german"\n')
        for args, file in ((["program", "shop.toml"], "shop.toml"), (["type", "german"], None)):
            with self.subTest(command=args[0]):
                r = run.tq780("--json", "--data", "empty", *args)
                self.assertEqual(r.returncode, 3, r.stderr)
                said = json.loads(r.stdout)
                self.assertEqual(said.get("file"), file)
                self.assertEqual(said["codFile"], "empty/TQ780-GR.COD")


class AFailedTypeSaysWhatWasStored(unittest.TestCase):
    # The type packet is bytes 1..5; the frame of character c starts at byte 6 + 8c.
    CASES = [("fe@1-7", False, None, "the keyboard's type is unchanged and its table was not "
              "sent"),
             ("fe@6-12", True, 0, "stored on the simulated keyboard with none of its table; "
              "character 00 not accepted"),
             ("fe@78-84", True, 9, "with characters 00 to 08 of its table; character 09 not "
              "accepted"),
             ("fe@1022-1028", True, 127, "with characters 00 to 7E of its table; character 7F "
              "not accepted")]

    def test_the_type_and_the_characters_kept_are_named(self):
        for faults, stored, failed, said in self.CASES:
            with self.subTest(faults=faults):
                run = Run(self)
                run.env["TQ780_SIM_FAULTS"] = faults
                r = run.tq780("--json", "--data", ARGS.data, "type", "german")
                self.assertEqual(r.returncode, 1, r.stderr)
                out = json.loads(r.stdout)
                self.assertIn(said, out["message"])
                self.assertEqual(out["typeStored"], stored)
                self.assertEqual(out.get("failedCharacter"), failed)
                memory = run.memory() if os.path.exists(run.state) else {"settings": {}}
                self.assertEqual(memory["settings"].get("1") == 0x10, stored)
                if failed and failed < 127:
                    self.assertIn("characters %02X to 7F not sent" % (failed + 1), out["message"])


class AFailedProgramSaysWhatWasNotSent(unittest.TestCase):
    LAYOUT = (HEADER + '[settings]\nbuzzer = true\ndelay = 3\ntype = "german"\n'
              '[[key]]\nnumber = 1\ncodes = "1C"\n')
    # Settings are bytes 1..5 and 6..10, the type packet 11..15, the frame of character c
    # starts at 16 + 8c.
    CASES = [("fe@1-7", "setting buzzer not accepted", "not sent: settings delay, the keyboard "
              "type german, keys 1-84", None),
             ("fe@11-17", "keyboard type german not accepted", "not sent: keys 1-84; stored: "
              "settings buzzer, delay", None),
             ("fe@48-54", "keyboard type german stored with characters 00 to 03 of its table, "
              "character 04 not accepted", "not sent: characters 05 to 7F of its table, keys "
              "1-84; stored: settings buzzer, delay", 4)]

    def test_each_failure_names_what_went_and_what_did_not(self):
        for faults, failed, rest, character in self.CASES:
            with self.subTest(faults=faults):
                run = Run(self)
                run.env["TQ780_SIM_FAULTS"] = faults
                run.write("shop.toml", self.LAYOUT)
                r = run.tq780("--json", "--data", ARGS.data, "program", "shop.toml")
                self.assertEqual(r.returncode, 1, r.stderr)
                said = json.loads(r.stdout)
                self.assertIn(failed, said["message"])
                self.assertIn(rest, said["message"])
                self.assertEqual(said.get("failedCharacter"), character)
                self.assertEqual(said["notStored"]["keys"], list(range(1, 85)))
                # A table cut short leaves the type stored, its later characters not.
                self.assertEqual(said["stored"]["type"], character is not None)
                self.assertEqual(said["notStored"].get("characters"),
                                 None if character is None else list(range(character, 128)))


class UsageErrorsSayWhatWasMeant(unittest.TestCase):
    def test_messages_in_gits_manner(self):
        cases = [
            (["programm", "x.toml"], "tq780: 'programm' is not a command; did you mean 'program'?"),
            (["program", "--key", "1", "x.toml"],
             "tq780 program: unknown option '--key'; did you mean '--keys'?"),
            (["set", "delay"], "tq780 set delay: no delay factor was given"),
            (["show"], "tq780 show: no layout file was given"),
            (["set", "buzzer", "ON"], "tq780 set buzzer: 'ON' is not on or off; did you mean 'on'?"),
            (["type", "germn"], "tq780 type: 'germn' is not a keyboard type; did you mean 'german'?"),
            (["legends", "x.toml"], "tq780 legends: no PDF file to write was given (--output)"),
        ]
        for args, first in cases:
            with self.subTest(args=args):
                r = Run(self).tq780(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                command = first.split(":")[0]
                self.assertEqual(r.stderr.splitlines(),
                                 [first, "Run '%s --help' for its usage." % command])
                self.assertEqual(r.stdout, "")

    def test_layout_words_names_in_any_case_and_plain_parse_errors(self):
        cases = [
            ('[[key]]\nnumber = 1\nlable = "A"\n', "did you mean 'label'?"),
            ('[settings]\nbuzer = true\n', "did you mean 'buzzer'?"),
            ('[[key]]\nnumber = 1\ntext = "{Entr}"\n', "did you mean {Enter}?"),
            ('[[key]]\nnumber = 1\nlabel = "A\n', "shop.toml:4:"),
            ('[[key]]\nnumber = 1\nlabel = "A\n', "is not closed"),
        ]
        for body, said in cases:
            with self.subTest(body=body):
                run = Run(self)
                run.write("shop.toml", HEADER + body)
                r = run.tq780("show", "shop.toml")
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn(said, r.stderr)
                self.assertNotIn("explicitly prohibited", r.stderr)
        run = Run(self)
        run.write("shop.toml", HEADER + '[[key]]\nnumber = 1\ntext = "{enter}{ctrl+c}{F1}"\n')
        r = run.tq780("--json", "show", "shop.toml")
        self.assertEqual(r.returncode, 0, r.stderr)
        key = [k for k in json.loads(r.stdout)["keys"] if k["key"] == 1][0]
        self.assertEqual(key["codes"], "5A F0 5A 14 21 F0 21 F0 14 05 F0 05")


class WhatALabelMayHold(unittest.TestCase):
    def test_nul_is_refused_and_an_invisible_character_named(self):
        cases = [('label = "A\\u0000B"\n', "show", "key 1: a label cannot hold U+0000"),
                 ('label-bytes = "41 00 42"\n', "show", "byte 2 is 00"),
                 ('label = "\\u0081"\n', "convert", "holds U+0081, which code page cp1252"),
                 ('label = "\\u00e9\\u0100"\n', "convert", 'holds "\u0100" (U+0100)')]
        for field, command, said in cases:
            with self.subTest(field=field):
                run = Run(self)
                run.write("shop.toml", HEADER + "[[key]]\nnumber = 1\n" + field)
                args = [command, "shop.toml"] + (["shop.bin"] if command == "convert" else [])
                r = run.tq780(*args)
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn(said, r.stderr)
                self.assertNotIn("\x81", r.stderr)
                self.assertFalse(os.path.exists(run.path("shop.bin")))

    def test_a_tab_keeps_shows_columns(self):
        run = Run(self)
        run.write("shop.toml", HEADER + '[[key]]\nnumber = 1\nlabel = "A\\tB"\ncodes = "1C"\n')
        r = run.tq780("show", "shop.toml")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("\t", r.stdout)
        row = [l for l in r.stdout.splitlines() if l.startswith("1 ")][0]
        self.assertEqual(row, "1    " + "A\\x09B".ljust(22) + "1x1".ljust(8) + "1C")


class ManufactureWithoutItsCodFile(unittest.TestCase):
    def test_stops_before_making_the_position_code_file(self):
        run = Run(self)
        os.mkdir(run.path("data"))
        r = run.tq780("manufacture", "--data", "data")
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertIn("TQ780-US.COD", r.stderr)
        self.assertEqual(os.listdir(run.path("data")), [])
        self.assertEqual(run.lines(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.data = os.path.abspath(ARGS.data)
    unittest.main(argv=[sys.argv[0]] + rest)
