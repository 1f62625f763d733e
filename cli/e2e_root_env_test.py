"""tq780 run by root with a user's environment (su without -, sudo -E): the trees, the trace
and the lock folder the variables name lie in folders of that user's, who arranges them to
lead root to a device or a file of their choosing. Root uses none of them.

    e2e_root_env_test.py --program tq780
"""

import argparse
import os
import pty
import select
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sim_run import SimRun  # noqa: E402

PROGRAM = None
USER = 64790  # the user whose environment root was started with; needs no account


def unread(fd):
    """What is waiting to be read on `fd`, without blocking."""
    data = b""
    while select.select([fd], [], [], 0)[0]:
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        data += chunk
    return data


@unittest.skipUnless(os.geteuid() == 0, "root led by a user's environment needs root")
class RootWithAUsersEnvironment(unittest.TestCase):
    def setUp(self):
        self.run = SimRun(self, PROGRAM)
        os.chmod(self.run.dir, 0o755)
        # The user's home, theirs to change at any time.
        self.home = self.run.path("home")
        os.mkdir(self.home)
        os.chown(self.home, USER, USER)

    def users(self, *names):
        path = os.path.join(self.home, *names)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.chown(os.path.dirname(path), USER, USER)
        return path

    def test_a_users_port_tree_cannot_lead_root_into_another_terminal(self):
        # The port's node named by the user's tree is the terminal of someone else's session.
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        number = os.fstat(slave).st_rdev
        name = os.ttyname(slave)[len("/dev/"):]
        sysfs = os.path.join(self.home, "sys")
        port = os.path.join(sysfs, "bus/serio/devices/serio0")
        os.makedirs(os.path.join(port, "misc/serio_raw0"))
        os.makedirs(os.path.join(sysfs, "bus/serio/drivers/serio_raw"))
        os.makedirs(os.path.join(sysfs, "bus/serio/drivers/atkbd"))
        open(os.path.join(port, "drvctl"), "w").close()
        os.symlink("../../drivers/atkbd", os.path.join(port, "driver"))
        with open(os.path.join(port, "misc/serio_raw0/uevent"), "w") as f:
            f.write("MAJOR=%d\nMINOR=%d\nDEVNAME=%s\n" % (os.major(number), os.minor(number), name))
        for folder, dirs, files in os.walk(sysfs):
            for n in [folder] + [os.path.join(folder, x) for x in dirs + files]:
                os.lchown(n, USER, USER)
        self.run.env.update(TQ780_SYSFS=sysfs, TQ780_DEV="/dev", TQ780_LINK="serio:serio0")
        done = self.run.tq780("reset")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("TQ780_SYSFS=" + sysfs + " is not used as root", done.stderr)
        self.assertIn(self.home + " is not root's alone", done.stderr)
        self.assertEqual(unread(master), b"")
        with open(os.path.join(port, "drvctl")) as f:
            self.assertEqual(f.read(), "")

    def test_a_trace_in_a_users_folder_is_neither_followed_nor_made(self):
        secret = self.run.path("shadow")
        with open(secret, "w") as f:
            f.write("root only\n")
        os.chmod(secret, 0o600)
        sticky = self.run.path("tmp")
        os.mkdir(sticky)
        os.chmod(sticky, 0o1777)
        cases = [
            # a link in the user's folder to a root-only file
            ("link in a user's folder", self.users("trace"), secret, ("is not this user's or root's",)),
            # a link to a file root would create in a folder of root's
            ("link to a new file", self.users("t2", "trace"), self.run.path("etc-new"),
             "is not this user's or root's"),
            # a link the user left in a sticky folder of root's, as /tmp (the kernel may refuse
            # it first, as its protected_symlinks setting does)
            ("link in a sticky folder", os.path.join(sticky, "trace"), secret,
             ("it is a link, which is not followed", "Permission denied")),
        ]
        for what, trace, target, said in cases:
            with self.subTest(what):
                os.symlink(target, trace)
                os.lchown(trace, USER, USER)
                self.run.env["TQ780_TRACE"] = trace
                done = self.run.tq780("reset")
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("TQ780_TRACE: cannot open " + trace, done.stderr)
                self.assertTrue(any(reason in done.stderr for reason in said), done.stderr)
        with open(secret) as f:
            self.assertEqual(f.read(), "root only\n")
        self.assertFalse(os.path.exists(self.run.path("etc-new")))

    def test_a_trace_in_roots_own_folder_is_written(self):
        done = self.run.tq780("reset")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("tx FF", self.run.lines())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    unittest.main(argv=[sys.argv[0]] + rest)
