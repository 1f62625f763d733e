"""Runs install-deps against stand-ins of dpkg-query, apt-get and sleep, so that what it
counts as installed and how it waits for another apt's lock show without touching the
machine's packages.

    install_deps_test.py INSTALL_DEPS
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# dpkg-query -W -f='${Status}\n' PKG: the status from status.txt ("PKG STATUS" lines), a
# package not named there is installed, one named with "absent" is unknown to dpkg.
DPKG_QUERY = r"""#!/bin/sh
for last; do :; done
line=$(grep "^$last " "$FAKE/status.txt" | cut -d' ' -f2-)
[ -z "$line" ] && line="install ok installed"
if [ "$line" = absent ]; then
  echo "dpkg-query: no packages found matching $last" >&2
  exit 1
fi
echo "$line"
"""

# apt-get: every call is logged; each update takes the next outcome from updates.txt.
APT_GET = r"""#!/bin/sh
echo "$*" >>"$FAKE/apt.log"
case " $* " in *" update "*)
  outcome=$(head -n 1 "$FAKE/updates.txt")
  sed -i 1d "$FAKE/updates.txt"
  case $outcome in
    lock)
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100 ;;
    broken)
      echo "E: The repository 'http://deb.debian.org/debian bookworm Release' does not have a Release file." >&2
      exit 100 ;;
  esac ;;
esac
exit 0
"""

SLEEP = r"""#!/bin/sh
echo "$*" >>"$FAKE/sleep.log"
"""

# As root, so that no sudo is asked for.
ID = r"""#!/bin/sh
echo 0
"""


def run(statuses, updates):
    """Runs install-deps; returns (exit status, stderr, apt-get calls, sleeps)."""
    with tempfile.TemporaryDirectory() as fake:
        bin_dir = os.path.join(fake, "bin")
        os.mkdir(bin_dir)
        for name, text in (("dpkg-query", DPKG_QUERY), ("apt-get", APT_GET),
                           ("sleep", SLEEP), ("id", ID)):
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        with open(os.path.join(fake, "status.txt"), "w") as f:
            f.writelines(f"{p} {s}\n" for p, s in statuses.items())
        with open(os.path.join(fake, "updates.txt"), "w") as f:
            f.writelines(f"{u}\n" for u in updates)
        env = dict(os.environ, FAKE=fake, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["/bin/sh", SCRIPT], env=env, capture_output=True, text=True,
                              timeout=60)

        def lines(name):
            path = os.path.join(fake, name)
            return open(path).read().splitlines() if os.path.exists(path) else []

        return done.returncode, done.stderr, lines("apt.log"), lines("sleep.log")


def installs(calls):
    return [c for c in calls if " install " in f" {c} "]


class Installed(unittest.TestCase):
    def test_what_counts_as_installed(self):
        cases = [
            # status of cmake, installed?
            ("install ok installed", True),
            ("install ok triggers-pending", True),
            ("install ok triggers-awaited", True),
            ("hold ok installed", True),
            ("install ok unpacked", False),
            ("install ok half-configured", False),
            ("deinstall ok config-files", False),
            ("absent", False),
        ]
        for status, installed in cases:
            with self.subTest(status=status):
                rc, err, calls, _ = run({"cmake": status}, ["ok"])
                self.assertEqual(rc, 0, err)
                if installed:
                    self.assertEqual(calls, [])
                else:
                    self.assertEqual(len(installs(calls)), 1, calls)
                    self.assertIn(" cmake", installs(calls)[0])

    def test_only_the_missing_are_installed_after_one_update(self):
        rc, err, calls, _ = run({"cmake": "absent", "xvfb": "install ok unpacked"}, ["ok"])
        self.assertEqual(rc, 0, err)
        self.assertEqual(len(calls), 2, calls)
        self.assertIn("update", calls[0].split())
        words = calls[1].split()
        self.assertIn("--no-install-recommends", words)
        self.assertEqual([w for w in words if w in ("cmake", "xvfb", "python3")], ["cmake", "xvfb"])


class Lock(unittest.TestCase):
    def test_update_waits_while_another_apt_has_the_lists(self):
        rc, err, calls, sleeps = run({"cmake": "absent"}, ["lock", "lock", "ok"])
        self.assertEqual(rc, 0, err)
        self.assertEqual([c for c in calls if "update" in c.split()], ["update -qq"] * 3)
        self.assertEqual(len(sleeps), 2)
        # The install waits for dpkg's lock itself, bounded.
        self.assertRegex(installs(calls)[0], r"-o DPkg::Lock::Timeout=[1-9][0-9]* ")

    def test_the_wait_is_bounded(self):
        rc, err, calls, sleeps = run({"cmake": "absent"}, ["lock"] * 1000)
        self.assertNotEqual(rc, 0)
        self.assertIn("Could not get lock", err)
        self.assertIn("install-deps: apt-get update failed", err)
        self.assertEqual(installs(calls), [])
        self.assertLess(len(sleeps), 1000)
        self.assertGreater(len(sleeps), 10)

    def test_another_failure_of_update_is_not_waited_for(self):
        rc, err, calls, sleeps = run({"cmake": "absent"}, ["broken", "ok"])
        self.assertNotEqual(rc, 0)
        self.assertIn("does not have a Release file", err)
        self.assertEqual(sleeps, [])
        self.assertEqual(installs(calls), [])


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
