"""Where the programs and libraries look for their libraries: a run path with an empty entry
makes the loader look in the working folder, so that a library left in /tmp runs as whoever
starts a program there. The build tree keeps its own folders only; the packages keep none.

    runpath_test.py BUILD
"""

import os
import subprocess
import sys
import tempfile
import unittest

BUILD = None
LOADER = "/lib64/ld-linux-x86-64.so.2"


def readelf_dynamic(path):
    return subprocess.run(["readelf", "-W", "-d", path], capture_output=True, text=True,
                          check=True).stdout


def is_elf(path):
    if os.path.islink(path) or not os.path.isfile(path):
        return False
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def elf_files(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [p for p in (os.path.join(folder, n) for n in names) if is_elf(p)]
    return sorted(found)


def run_paths(path):
    """The entries of RUNPATH and RPATH, each as written ('' for an empty one)."""
    entries = []
    for line in readelf_dynamic(path).splitlines():
        if "(RUNPATH)" in line or "(RPATH)" in line:
            value = line[line.index("[") + 1:line.rindex("]")]
            entries += value.split(":")
    return entries


def needed(path):
    return [line[line.index("[") + 1:line.rindex("]")]
            for line in readelf_dynamic(path).splitlines() if "(NEEDED)" in line]


def build_tree_files():
    return elf_files(os.path.join(BUILD, "bin")) + elf_files(os.path.join(BUILD, "lib"))


class BuildTree(unittest.TestCase):
    def test_run_paths_name_only_folders_of_the_tree(self):
        files = build_tree_files()
        names = {os.path.basename(f) for f in files}
        self.assertIn("tq780-sim", names)
        for path in files:
            with self.subTest(os.path.relpath(path, BUILD)):
                for entry in run_paths(path):
                    self.assertTrue(entry.startswith("$ORIGIN"), run_paths(path))

    def test_a_library_planted_in_the_working_folder_is_not_loaded(self):
        # The loader resolves every library as it would to start the program (what ldd
        # shows), from a folder that holds a copy of each library the program needs.
        programs = [os.path.join(BUILD, "bin", name) for name in
                    ("tq780", "tq780-02", "tq780-sim", "tq780pro", "tq780x-regsvr")]
        programs = [p for p in programs if os.path.exists(p)]
        programs += [p for p in elf_files(os.path.join(BUILD, "lib")) if ".so" in p]
        with tempfile.TemporaryDirectory() as cwd:
            for path in programs:
                for name in needed(path):
                    planted = os.path.join(cwd, name)
                    real = self.system_copy(name)
                    if real and not os.path.exists(planted):
                        os.symlink(real, planted)
            self.assertTrue(os.listdir(cwd))
            for path in programs:
                with self.subTest(os.path.basename(path)):
                    done = subprocess.run([LOADER, "--list", path], cwd=cwd,
                                          capture_output=True, text=True, timeout=60)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    loaded = [line.split("(0x")[0].split("=>")[-1].strip()
                              for line in done.stdout.splitlines() if "(0x" in line]
                    self.assertTrue(loaded, done.stdout)
                    for where in loaded:
                        # Found through an empty entry, a library shows as its bare name.
                        if not where.startswith("linux-vdso"):
                            self.assertTrue(where.startswith("/"), done.stdout)
                            self.assertFalse(where.startswith(cwd + "/"), done.stdout)

    @staticmethod
    def system_copy(name):
        for folder in ("/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64"):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                return os.path.realpath(path)
        return None


class Packages(unittest.TestCase):
    def test_packaged_programs_and_libraries_carry_no_run_path(self):
        # As `make package` builds them, into the build tree.
        done = subprocess.run(["cpack", "-G", "DEB"], cwd=BUILD, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        packages = [line.split("package: ")[1].split(" generated")[0]
                    for line in done.stdout.splitlines() if " generated." in line]
        self.assertTrue(packages, done.stdout)
        with tempfile.TemporaryDirectory() as out:
            root = os.path.join(out, "root")
            for deb in packages:
                subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
            files = elf_files(root)
            names = {os.path.basename(f) for f in files}
            self.assertIn("tq780-sim", names)
            self.assertTrue(any(n.startswith("liblnkdrv.so.") for n in names), names)
            for path in files:
                with self.subTest(os.path.relpath(path, root)):
                    self.assertEqual(run_paths(path), [])


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
