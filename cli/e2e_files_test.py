"""tq780 as a process with files that are not what they seem: a FIFO nobody writes, a link
to /dev/zero, a folder, a file larger than its kind can be, each as a layout, a COD file, the
position codes and the configuration file. Each is refused at once (every run has a time
limit: a reader that blocks fails the test) with a message naming the file, status 3 (4 for
the configuration, which decides the link), and nothing is sent to the keyboard. Saves by
`convert` keep a 0600 file's mode and refuse a read-only file."""

import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun  # noqa: E402

ARGS = None
LIMIT = 30  # seconds: a refusal takes milliseconds; a blocked reader would take for ever

LAYOUT = b'format = "tq780-layout 1"\n[[key]]\nnumber = 1\nlabel = "A"\ncodes = "1C F0 1C"\n'


class Run(SimRun):
    """A folder with the simulated keyboard's state file and trace; the link is what the
    folder's configuration files say."""

    def __init__(self, test):
        super().__init__(test, ARGS.program, configured=True)

    def bad(self, kind, name):
        """A file of `kind` under `name`: fifo, zero (a link to /dev/zero), folder, oversize."""
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind == "zero":
            os.symlink("/dev/zero", path)
        elif kind == "folder":
            os.mkdir(path)
        else:  # sparse: no disk is used for it
            with open(path, "wb") as f:
                f.truncate(5 << 20)
        return path

    def tq780(self, *args):
        return super().tq780(*args, timeout=LIMIT)

    def sent(self):
        """What reached the simulated keyboard: its trace."""
        if not os.path.exists(self.trace):
            return ""
        with open(self.trace) as f:
            return f.read()


REASONS = {"fifo": "not a regular file (a FIFO)",
           "zero": "not a regular file (a character device)",
           "folder": "not a regular file (a folder)",
           "oversize": "larger than 4 MiB"}


class LayoutsThatAreNoFiles(unittest.TestCase):
    def test_show_program_convert_and_legends_refuse_them(self):
        for kind in REASONS:
            for ext in ("toml", "bin", "KEY"):
                for command in (["show"], ["program"], ["convert"], ["legends"]):
                    with self.subTest(kind=kind, ext=ext, command=command[0]):
                        run = Run(self)
                        name = f"shop.{ext}"
                        run.bad(kind, name)
                        args = command + [name]
                        if command[0] == "convert":
                            args.append("out.toml")
                        if command[0] == "legends":
                            args += ["-o", "out.pdf"]
                        r = run.tq780(*args)
                        self.assertEqual(r.returncode, 3, r.stderr)
                        if command[0] == "legends" and ext == "KEY":
                            continue  # refused by its kind before it is read
                        self.assertIn(f"{name}: {REASONS[kind]}", r.stderr)
                        self.assertEqual(run.sent(), "")
                        self.assertFalse(os.path.exists(run.path("out.toml")))
                        self.assertFalse(os.path.exists(run.path("out.pdf")))

    def test_a_good_layout_beside_them_still_programs(self):
        run = Run(self)
        run.write("good.toml", LAYOUT)
        r = run.tq780("program", "good.toml")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotEqual(run.sent(), "")


class DataFilesThatAreNoFiles(unittest.TestCase):
    def test_cod_files_and_position_codes(self):
        for kind in REASONS:
            with self.subTest(kind=kind, file="COD"):
                run = Run(self)
                run.bad(kind, os.path.join("data", "TQ780-US.COD"))
                r = run.tq780("--data", run.path("data"), "type", "us")
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn("TQ780-US.COD", r.stderr)
                self.assertEqual(run.sent(), "")
            with self.subTest(kind=kind, file="position codes"):
                run = Run(self)
                run.bad(kind, "codes.txt")
                r = run.tq780("manufacture", "--position-codes", "codes.txt")
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn("codes.txt", r.stderr)
                self.assertEqual(run.sent(), "")

    def test_the_configuration_file(self):
        for kind in REASONS:
            with self.subTest(kind=kind):
                run = Run(self)
                config = run.bad(kind, os.path.join(".config", "tq780", "tq780.toml"))
                r = run.tq780("reset")
                self.assertEqual(r.returncode, 4, r.stderr)
                self.assertIn(f"{config}: cannot read: {REASONS[kind].replace('4 MiB', '1 MiB')}",
                              r.stderr)
                self.assertEqual(run.sent(), "")


class SavesKeepWhatTheyReplace(unittest.TestCase):
    def test_a_private_file_stays_private(self):
        for ext in ("toml", "bin", "KEY"):
            with self.subTest(ext=ext):
                run = Run(self)
                run.write("in.toml", LAYOUT)
                out = run.write(f"out.{ext}", b"old", mode=0o600)
                r = run.tq780("convert", "in.toml", f"out.{ext}")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o600)
                self.assertNotEqual(os.path.getsize(out), 3)

    def test_a_read_only_file_is_refused_and_kept(self):
        for ext in ("toml", "bin", "KEY"):
            with self.subTest(ext=ext):
                run = Run(self)
                run.write("in.toml", LAYOUT)
                out = run.write(f"out.{ext}", b"keep me", mode=0o444)
                r = run.tq780("convert", "in.toml", f"out.{ext}")
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn(f"out.{ext}", r.stderr)
                self.assertIn("read-only (mode 0444)", r.stderr)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), b"keep me")
                self.assertEqual(sorted(os.listdir(run.dir)), ["in.toml", f"out.{ext}"])


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
