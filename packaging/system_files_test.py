"""The files the package gives the system, read by what reads them on the system.

    system_files_test.py --tq780 PROGRAM --source SOURCE
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def run_tq780(args, etc, home):
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "TQ780_ETC": etc, "TQ780_SIM_STATE": "",
           "LANG": "C.UTF-8"}
    return subprocess.run([ARGS.tq780] + args, capture_output=True, text=True, env=env,
                          timeout=60)


class Configuration(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tq780-etc-")
        os.makedirs(os.path.join(self.dir, "etc/tq780"))
        os.makedirs(os.path.join(self.dir, "home"))
        with open(os.path.join(ARGS.source, "packaging/tq780.toml")) as f:
            self.shipped = f.read()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def reset_with(self, text):
        with open(os.path.join(self.dir, "etc/tq780/tq780.toml"), "w") as f:
            f.write(text)
        return run_tq780(["--json", "reset"], os.path.join(self.dir, "etc"),
                         os.path.join(self.dir, "home"))

    def test_as_shipped_it_sets_nothing(self):
        r = self.reset_with(self.shipped)
        self.assertEqual(r.returncode, 0, r.stderr + r.stdout)
        self.assertIn('"link":"simulated keyboard"', r.stdout)

    def test_every_setting_it_explains_is_one_the_programs_take(self):
        settings = re.findall(r"^#(\w+) = .*$", self.shipped, re.M)
        self.assertEqual(settings, ["link"])
        uncommented = re.sub(r"^#(\w+ = .*)$", r"\1", self.shipped, flags=re.M)
        r = self.reset_with(uncommented)
        # The file is read and its link taken, with nothing said of the file itself: only the
        # port it names is not on this machine.
        result = json.loads(r.stdout)
        self.assertEqual(result["link"], "serio0")
        self.assertIn("no such port", result["message"])
        self.assertEqual(result.get("warnings", []), [])


class StationService(unittest.TestCase):
    def unit(self):
        with open(os.path.join(ARGS.source, "packaging/tq780-station@.service")) as f:
            return f.read()

    def test_its_command_line_is_one_tq780_takes(self):
        command = re.search(r"^ExecStart=(.*)$", self.unit(), re.M).group(1).split()
        self.assertEqual(command[0], "/usr/bin/tq780")
        work = tempfile.mkdtemp(prefix="tq780-unit-")
        try:
            os.makedirs(os.path.join(work, "etc/tq780"))
            with open(os.path.join(work, "etc/tq780/shop.toml"), "w") as f:
                f.write('format = "tq780-layout 1"\n')
            args = [a.replace("/etc/tq780/%I", os.path.join(work, "etc/tq780/shop.toml"))
                    for a in command[1:]]
            r = run_tq780(args, os.path.join(work, "etc"), work)
            # Parsed and started: it stops only because the simulated keyboard is never
            # plugged in.
            self.assertEqual(r.returncode, 4, r.stderr)
            self.assertIn("needs a real keyboard port", r.stderr)
        finally:
            shutil.rmtree(work)

    @unittest.skipUnless(shutil.which("systemd-analyze"), "systemd-analyze is not installed")
    def test_systemd_reads_it(self):
        work = tempfile.mkdtemp(prefix="tq780-unit-")
        try:
            path = os.path.join(work, "tq780-station@shop.toml.service")
            with open(path, "w") as f:
                f.write(self.unit().replace("/usr/bin/tq780", ARGS.tq780))
            r = subprocess.run(["systemd-analyze", "verify", path], capture_output=True,
                               text=True)
            # Only the man page, which is not installed on a build machine, may be missing.
            complaints = [l for l in (r.stdout + r.stderr).splitlines()
                          if l and "Command 'man " not in l]
            self.assertEqual(complaints, [])
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--tq780", required=True)
    p.add_argument("--source", required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
