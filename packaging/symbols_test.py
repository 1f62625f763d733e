#!/usr/bin/env python3
"""The symbols files of the library packages against what the built libraries export: a new
entry point without its line would give dependent packages too low a version, and a line
whose symbol is gone is an ABI break that needs a new soname.

Usage: symbols_test.py <source folder> <library folder>"""
import os
import subprocess
import sys
import unittest

SOURCE, LIBS = sys.argv[1], sys.argv[2]
PACKAGES = {"libtq780x1": "libtq780x.so.1", "liblnkdrv1": "liblnkdrv.so.1"}


def listed(package):
    """The symbols a symbols file names: (required, optional)."""
    required, optional = set(), set()
    with open(os.path.join(SOURCE, "packaging", "debian", package, "symbols")) as f:
        for line in f:
            if not line.startswith(" "):
                continue
            entry = line.split()[0]
            target = optional if entry.startswith("(optional)") else required
            target.add(entry.removeprefix("(optional)").split("@")[0])
    return required, optional


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", os.path.join(LIBS, library)],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    names = {line.split()[-1] for line in out.splitlines() if line.strip()}
    return {n for n in names if n not in ("__bss_start", "_edata", "_end")}


class SymbolsFiles(unittest.TestCase):
    def test_every_exported_symbol_is_listed_and_every_listed_one_exported(self):
        for package, library in PACKAGES.items():
            with self.subTest(package=package):
                required, optional = listed(package)
                names = exported(library)
                self.assertEqual(sorted(names - required - optional), [], "not in the symbols file")
                self.assertEqual(sorted(required - names), [], "listed but not exported")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
