"""The programs and libraries as they are packaged: stripped (cmake --install --strip, as
CPack installs them) with no compiler notes, position independent, fully RELRO with
immediate binding, with the stack protector and fortified calls.

    hardening_test.py BUILD
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = None
PREFIX = None


def readelf(*args):
    return subprocess.run(["readelf", "-W"] + list(args), capture_output=True, text=True,
                          check=True).stdout


def elf_files():
    found = []
    for folder, _, names in os.walk(PREFIX):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    found.append(path)
    return sorted(found)


class Packaged(unittest.TestCase):
    def test_every_program_and_library_is_stripped_and_hardened(self):
        files = elf_files()
        names = {os.path.basename(f) for f in files}
        self.assertTrue({"tq780-02", "tq780pro", "tq780-sim", "tq780x-regsvr"} <= names, names)
        self.assertTrue(any(n.startswith("libtq780x.so.") for n in names), names)
        self.assertTrue(any(n.startswith("liblnkdrv.so.") for n in names), names)
        fortified = []
        for path in files:
            with self.subTest(os.path.relpath(path, PREFIX)):
                sections = readelf("-S", path)
                self.assertNotIn(".comment", sections)
                self.assertNotIn(".symtab", sections)
                self.assertNotIn(".debug_info", sections)
                dynamic = readelf("-d", path)
                self.assertIn("BIND_NOW", dynamic)
                self.assertIn("GNU_RELRO", readelf("-l", path))
                header = readelf("-h", path)
                self.assertIn("DYN (", header)  # a program too: position independent
                symbols = readelf("--dyn-syms", path)
                self.assertIn("__stack_chk_fail", symbols)
                if "_chk@" in symbols.replace("__stack_chk_fail@", ""):
                    fortified.append(os.path.basename(path))
        # The console and the command line format and copy text; fortified, they check it.
        self.assertIn("tq780-02", fortified)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    root = tempfile.mkdtemp(prefix="tq780-strip-")
    PREFIX = os.path.join(root, "usr")
    done = subprocess.run(["cmake", "--install", BUILD, "--strip", "--prefix", PREFIX],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("cmake --install --strip failed:\n" + done.stdout + done.stderr)
    try:
        unittest.main()
    finally:
        shutil.rmtree(root, ignore_errors=True)
