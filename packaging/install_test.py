"""Installs the suite into a fresh prefix and runs what was installed, as a packager would.

The tree holds the programs, libraries, headers, data, man pages and desktop files and no
test program; the installed console starts from an empty folder on the installed data (the
user's data folder before it, the working folder before both); the installed tool registers
the control installed with it; every program answers --help and --version.

    install_test.py --build BUILD --source SOURCE [--cli] [--sanitized] [TEST ...]
    install_test.py --prefix PREFIX --source SOURCE [--cli] [TEST ...]

With --prefix the tests run on an install already made there (as .ci/run does).
"""

import argparse
import json
import re
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
PREFIX = None
LIB = None      # the libraries' folder under the prefix: lib/x86_64-linux-gnu
VERSION = None  # the project's version, which every program's --version prints
PROGRAMS = ["tq780-02", "tq780pro", "tq780-sim", "tq780x-regsvr"]


def parse_args():
    p = argparse.ArgumentParser()
    where = p.add_mutually_exclusive_group(required=True)
    where.add_argument("--build", help="install this build tree into a temporary prefix")
    where.add_argument("--prefix", help="test the install in this prefix")
    p.add_argument("--source", required=True)
    p.add_argument("--cli", action="store_true", help="tq780 is built and must be installed")
    p.add_argument("--sanitized", action="store_true", help="the build uses the sanitizers")
    args, rest = p.parse_known_args()
    return args, [sys.argv[0]] + rest


def run(argv, **kw):
    env = kw.pop("env", None) or clean_env()
    return subprocess.run(argv, capture_output=True, text=True, env=env, timeout=60, **kw)


def clean_env(**extra):
    """No display, no user data: only what a test gives."""
    home = tempfile.mkdtemp(prefix="tq780-home-")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8", "TQ780_SIM_STATE": ""}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    env.update(extra)
    return env


def installed(*parts):
    return os.path.join(PREFIX, *parts)


class Tree(unittest.TestCase):
    def test_the_tree_holds_what_a_packager_expects(self):
        want = [
            "bin/tq780-02", "bin/tq780pro", "bin/tq780-sim", "bin/tq780x-regsvr",
            LIB + "/libtq780x.so.1", LIB + "/liblnkdrv.so.1", LIB + "/libtq780x.so",
            LIB + "/liblnkdrv.so", LIB + "/pkgconfig/tq780.pc",
            "include/tq780/control/automation.h", "include/tq780/lnkdrv/lnkdrv.h",
            "share/applications/org.tq780.tq780pro.desktop",
            "share/metainfo/org.tq780.tq780pro.metainfo.xml",
            "share/icons/hicolor/scalable/apps/tq780pro.svg",
            "lib/udev/rules.d/60-tq780.rules", "lib/modules-load.d/tq780.conf",
            "lib/tmpfiles.d/tq780.conf", "lib/systemd/system/tq780-station@.service",
            "etc/tq780/tq780.toml", "share/doc/tq780/README.Debian",
            "share/doc/tq780/docs/real-keyboard.md", "share/doc/tq780/docs/first-steps.md",
            "share/doc/tq780/docs/glossary.md",
            "share/man/man1/tq780-02.1.gz", "share/man/man1/tq780.1.gz",
            "share/man/man1/tq780pro.1.gz", "share/man/man1/tq780-sim.1.gz",
            "share/man/man1/tq780x-regsvr.1.gz", "share/man/man5/tq780-layout.5.gz",
        ] + ["share/tq780/" + n for n in ("MAKE.DAT", "BREAK.DAT", "TQ780a.FRM", "TQ780.KEY",
                                          "TQ780-US.COD", "TQ780-GR.COD", "TQ780-FR.COD",
                                          "TQ780-SP.COD")]
        if ARGS.cli:
            want += ["bin/tq780", LIB + "/tq780/legends.so"]
        missing = [p for p in want if not os.path.exists(installed(p))]
        self.assertEqual(missing, [])
        # The user guides only: the developer notes stay in the source tree.
        guides = os.listdir(installed("share/doc/tq780/docs"))
        self.assertEqual([g for g in guides if not g.endswith((".md", ".png"))], [])
        self.assertNotIn("architecture.md", guides)
        # Programs only: no test or benchmark is installed.
        self.assertEqual(sorted(os.listdir(installed("bin"))),
                         sorted(PROGRAMS + (["tq780"] if ARGS.cli else [])))
        for name in ("MAKE.DAT", "TQ780-US.COD", "TQ780.KEY"):
            with open(installed("share/tq780", name), "rb") as a, \
                    open(os.path.join(ARGS.source, "data", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_the_headers_and_libraries_serve_a_host_through_pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=installed(LIB, "pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "tq780"], env=env)
        self.assertEqual(flags.returncode, 0, flags.stderr)
        includes = [os.path.realpath(f[2:]) for f in flags.stdout.split() if f.startswith("-I")]
        libdirs = [os.path.realpath(f[2:]) for f in flags.stdout.split() if f.startswith("-L")]
        self.assertEqual(includes, [os.path.realpath(installed("include/tq780"))])
        self.assertEqual(libdirs, [os.path.realpath(installed(LIB))])
        if ARGS.sanitized:
            return  # a host would need the sanitizer runtime to link against these
        work = tempfile.mkdtemp(prefix="tq780-host-")
        source = os.path.join(work, "host.c")
        with open(source, "w") as f:
            f.write('#include "control/automation.h"\n#include "lnkdrv/lnkdrv.h"\n'
                    "int main(void) { InstallDriver(); return DllCanUnloadNow() == TQX_S_OK ? 0 : 1; }\n")
        cc = run(["cc", source, "-o", os.path.join(work, "host")] + flags.stdout.split()
                 + ["-Wl,-rpath," + installed(LIB)], env=env)
        self.assertEqual(cc.returncode, 0, cc.stderr)
        host = run([os.path.join(work, "host")])
        self.assertEqual(host.returncode, 0, host.stderr)


class CommandLines(unittest.TestCase):
    def test_help_and_version_everywhere(self):
        programs = PROGRAMS + (["tq780"] if ARGS.cli else [])
        for name in programs:
            with self.subTest(name):
                version = run([installed("bin", name), "--version"])
                self.assertEqual((version.returncode, version.stdout.split()),
                                 (0, [name, VERSION]), version.stderr)
                help = run([installed("bin", name), "--help"])
                self.assertEqual(help.returncode, 0, help.stderr)
                self.assertIn("usage", help.stdout.lower())

    def test_unknown_arguments_are_usage_errors(self):
        for argv in (["tq780-02", "--bogus"], ["tq780x-regsvr", "--bogus"],
                     ["tq780x-regsvr", "a", "b"], ["tq780x-regsvr"], ["tq780-sim", "bogus"]):
            with self.subTest(argv):
                r = run([installed("bin", argv[0])] + argv[1:])
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("usage", r.stderr)

    def test_regsvr_help_is_not_taken_for_a_library(self):
        registry = os.path.join(tempfile.mkdtemp(prefix="tq780-reg-"), "registry.json")
        r = run([installed("bin/tq780x-regsvr"), "--help"], env=clean_env(TQ780_REGISTRY=registry))
        self.assertEqual(r.returncode, 0)
        self.assertNotIn("cannot open", r.stdout + r.stderr)
        self.assertFalse(os.path.exists(registry))

    def test_tool_without_a_display_says_so_in_one_line(self):
        for extra in ({}, {"DISPLAY": ":9999"}, {"QT_QPA_PLATFORM": "xcb"}):
            with self.subTest(extra):
                r = run([installed("bin/tq780pro")], env=clean_env(**extra))
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, "no display: set DISPLAY or run under a desktop session\n")


class InstalledConsole(unittest.TestCase):
    """The installed console in a pseudo-terminal, started from an empty folder."""

    def console(self, home, prepare=None):
        empty = tempfile.mkdtemp(prefix="tq780-nodata-")  # seeds nothing into the working folder
        return ConsoleRun(installed("bin/tq780-02"), empty, env={"HOME": home}, prepare=prepare)

    def test_runs_on_the_installed_data_from_an_empty_folder(self):
        home = tempfile.mkdtemp(prefix="tq780-home-")
        with self.console(home) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            self.assertEqual(os.listdir(r.workdir), [])
            r.send("1")  # the layout screen: TQ780a.FRM
            r.wait_text(1, 9, "TQ780 84-KEY P.O.S. KEYBOARD")
            r.send(r.key("esc"))
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("33")  # the keyboard type: a COD file
            r.wait_text(20, 20, "[1] U.S [2] GERMAN [3] FRENCH [4] SPANISH: ")
            r.send("2\r")
            r.wait_text(21, 20, "OPEN TQ780-GR.COD LOAD TO TQ780")
            r.wait_text(25, 60, "STATUS:PROGRAM OK  ", timeout=30)
            r.send(" ")
            r.wait_text(16, 25, "[4]  BACK TO MAIN MENU")
            r.send("4")
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["settings"]["1"], 0x10)

    def test_the_users_data_comes_before_the_installed_and_the_working_folder_before_both(self):
        home = tempfile.mkdtemp(prefix="tq780-home-")
        user = os.path.join(home, ".local/share/tq780")
        os.makedirs(user)
        with open(os.path.join(user, "BREAK.DAT"), "w") as f:
            f.write("1,2,3\n")  # short: start-up stops on it
        with self.console(home) as r:
            self.assertEqual(r.wait_exit(), 1)
            self.assertIn("LOAD BREAK.DAT FILE FAILURE.", r.raw.decode())

        def good_break(workdir):
            shutil.copy(os.path.join(ARGS.source, "data", "BREAK.DAT"), workdir)
        with self.console(home, prepare=good_break) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)


@unittest.skipUnless("--cli" in sys.argv, "tq780 is not built")
class InstalledCommandLine(unittest.TestCase):
    """The installed command line from an empty folder: the COD files come from the installed
    data, the position codes it writes go to the working folder."""

    def test_finds_its_data_from_an_empty_folder(self):
        work = tempfile.mkdtemp(prefix="tq780-cli-")
        state = os.path.join(tempfile.mkdtemp(prefix="tq780-state-"), "keyboard.json")
        env = clean_env(TQ780_SIM_STATE=state)
        done = run([installed("bin/tq780"), "type", "spanish"], cwd=work, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.listdir(work), [])
        with open(state) as f:
            self.assertEqual(json.load(f)["settings"]["1"], 3)
        done = run([installed("bin/tq780"), "manufacture"], cwd=work, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.listdir(work), ["TQ780.KEY"])  # made there, as the console does

    def test_prints_legends_with_the_renderer_installed_beside_it(self):
        work = tempfile.mkdtemp(prefix="tq780-cli-")
        with open(os.path.join(work, "shop.toml"), "w") as f:
            f.write('format = "tq780-layout 1"\n[[key]]\nnumber = 1\nlabel = "Total"\n')
        env = clean_env(QT_QPA_PLATFORM="offscreen")
        done = run([installed("bin/tq780"), "legends", "shop.toml", "-o", "shop.pdf"], cwd=work,
                   env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("84 legends on 1 page written to shop.pdf", done.stdout)
        with open(os.path.join(work, "shop.pdf"), "rb") as f:
            self.assertEqual(f.read(5), b"%PDF-")


class InstalledTool(unittest.TestCase):
    def test_registers_the_control_installed_with_it(self):
        work = tempfile.mkdtemp(prefix="tq780-tool-")
        registry = os.path.join(work, "registry.json")
        env = clean_env(QT_QPA_PLATFORM="offscreen", TQ780_REGISTRY=registry)
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"  # ended by a signal below
        tool = subprocess.Popen([installed("bin/tq780pro")], cwd=work, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            # Registration writes the file step by step (each whole, by rename): the classes
            # are in once the window has created its control.
            def classes():
                try:
                    with open(registry) as f:
                        return json.load(f).get("CLSID")
                except (OSError, ValueError):
                    return None
            deadline = time.monotonic() + 60
            while not classes() and tool.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertIsNone(tool.poll(), tool.stderr.read() if tool.poll() is not None else "")
            entries = classes()
            self.assertTrue(entries, "the control's classes were never registered")
            libraries = {e["InprocServer32"] for e in entries.values()}
            self.assertEqual(libraries, {os.path.realpath(installed(LIB)) + "/libtq780x.so.1"})
        finally:
            tool.send_signal(signal.SIGTERM)
            tool.communicate(timeout=30)


if __name__ == "__main__":
    ARGS, argv = parse_args()
    sys.path.insert(0, os.path.join(ARGS.source, "console"))
    from pty_harness import ConsoleRun  # noqa: E402
    arch = subprocess.run(["cc", "-print-multiarch"], capture_output=True, text=True).stdout.strip()
    LIB = "lib/" + arch if arch else "lib"
    with open(os.path.join(ARGS.source, "CMakeLists.txt")) as f:
        VERSION = re.search(r"project\(tq780 VERSION (\S+)", f.read()).group(1)
    if ARGS.prefix:
        PREFIX = os.path.abspath(ARGS.prefix)
        unittest.main(argv=argv)
    root = tempfile.mkdtemp(prefix="tq780-install-")
    PREFIX = os.path.join(root, "prefix")
    done = subprocess.run(["cmake", "--install", ARGS.build, "--prefix", PREFIX],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("cmake --install failed:\n" + done.stdout + done.stderr)
    try:
        unittest.main(argv=argv)
    finally:
        shutil.rmtree(root, ignore_errors=True)
