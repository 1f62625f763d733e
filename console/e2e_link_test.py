"""End-to-end runs of tq780-02 in a pseudo-terminal: the link it runs on is named in the
terminal's title and on standard error at the end, it comes from TQ780_LINK or a
configuration file, and a real port is not borrowed just for starting up."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import ConsoleRun, parse_args  # noqa: E402

ARGS = None
TITLE_POP = b"\x1b[23;2t"


def read(path):
    with open(path) as f:
        return f.read()


def fake_kernel(root, driver="atkbd"):
    """A sysfs tree with the port serio0 bound to `driver` and serio_raw loaded."""
    sysfs = os.path.join(root, "sys")
    port = os.path.join(sysfs, "bus/serio/devices/serio0")
    os.makedirs(port)
    os.makedirs(os.path.join(sysfs, "bus/serio/drivers", driver))
    os.makedirs(os.path.join(sysfs, "bus/serio/drivers/serio_raw"), exist_ok=True)
    os.symlink("../../drivers/" + driver, os.path.join(port, "driver"))
    open(os.path.join(port, "drvctl"), "w").close()
    os.makedirs(os.path.join(root, "dev"))
    return {"TQ780_SYSFS": sysfs, "TQ780_DEV": os.path.join(root, "dev")}


class LinkShown(unittest.TestCase):
    def quit(self, r):
        r.wait_text(18, 23, "[5]  QUIT")
        r.send("5")
        self.assertEqual(r.wait_exit(), 0)

    def test_simulated_keyboard_in_the_title_and_at_the_end(self):
        with ConsoleRun(ARGS.program, ARGS.data, stderr=os.devnull) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            self.assertEqual(r.screen.title, "TQ780-02 \u2014 simulated keyboard")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            self.assertIn(TITLE_POP, r.raw.split(b"\x1b[?1049l")[-1])  # the old title is back

    def test_serio_port_from_the_user_configuration(self):
        # HOME is the run's folder: its .config holds the user's file.
        def prepare(workdir):
            home = os.path.dirname(workdir)
            os.makedirs(os.path.join(home, ".config/tq780"))
            with open(os.path.join(home, ".config/tq780/tq780.toml"), "w") as f:
                f.write('# this till\nlink = "serio:serio0"\n')

        base = os.path.join(os.environ.get("TMPDIR", "/tmp"), "tq780-e2e-link-%d" % os.getpid())
        os.makedirs(base)
        self.addCleanup(shutil.rmtree, base, True)
        env = fake_kernel(base)
        err = os.path.join(base, "stderr.txt")
        with ConsoleRun(ARGS.program, ARGS.data, env=env, prepare=prepare, stderr=err) as r:
            self.quit(r)
            self.assertEqual(r.screen.title, "TQ780-02 \u2014 serio0")
        self.assertEqual(read(err), "tq780-02: link: serio0\n")
        # Starting and quitting took nothing from the keyboard driver.
        drvctl = os.path.join(env["TQ780_SYSFS"], "bus/serio/devices/serio0/drvctl")
        self.assertEqual(read(drvctl), "")

    def test_start_up_refusals_name_their_cause(self):
        base = os.path.join(os.environ.get("TMPDIR", "/tmp"), "tq780-e2e-bad-%d" % os.getpid())
        os.makedirs(base)
        self.addCleanup(shutil.rmtree, base, True)
        mouse = fake_kernel(os.path.join(base, "mouse"), driver="psmouse")

        def broken(workdir):
            home = os.path.dirname(workdir)
            os.makedirs(os.path.join(home, ".config/tq780"))
            with open(os.path.join(home, ".config/tq780/tq780.toml"), "w") as f:
                f.write('link = "serio:serio0\n')

        for env, prepare, named in (
                (dict(mouse, TQ780_LINK="serio:serio0"), None,
                 ["TQ780_LINK=serio:serio0: serio0 is driven by psmouse"]),
                ({}, broken, [".config/tq780/tq780.toml:1:"])):
            err = os.path.join(base, "stderr.txt")
            with ConsoleRun(ARGS.program, ARGS.data, env=env, prepare=prepare, stderr=err) as r:
                self.assertEqual(r.wait_exit(), 1)
                self.assertNotIn(b"\x1b[?1049h", r.raw)  # the screen was never taken over
            text = read(err)
            for n in named:
                self.assertIn(n, text)
            self.assertEqual(len(text.splitlines()), 1, text)
        self.assertEqual(read(os.path.join(mouse["TQ780_SYSFS"], "bus/serio/devices/serio0/drvctl")),
                         "")

    def test_a_port_left_on_serio_raw_is_told_on_the_screen(self):
        # A killed program left the port on serio_raw: the note that it goes back to atkbd
        # shows while the screen is up, not only on standard error afterwards.
        base = os.path.join(os.environ.get("TMPDIR", "/tmp"), "tq780-e2e-raw-%d" % os.getpid())
        os.makedirs(base)
        self.addCleanup(shutil.rmtree, base, True)
        env = dict(fake_kernel(base, driver="serio_raw"), TQ780_LINK="serio:serio0")
        err = os.path.join(base, "stderr.txt")
        with ConsoleRun(ARGS.program, ARGS.data, env=env, stderr=err) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("3")
            r.wait_text(10, 25, "[1]  MSR ADD SS/ES")
            r.send("1")
            r.send("1\r")
            r.wait_for(lambda: "was left on serio_raw" in r.row(22), what="the note on the screen")
            self.assertIn("serio0 was left on serio_raw", r.row(22) + r.row(23))
            self.assertIn("back to atkbd after this transfer", r.row(22) + r.row(23))
            r.wait_text(25, 30, "<Press any key to continue>")
            r.send(" ")
            r.wait_text(10, 25, "[1]  MSR ADD SS/ES")
            r.send("4")
            self.quit(r)
        self.assertIn("was left on serio_raw", read(err))


if __name__ == "__main__":
    ARGS, argv = parse_args()
    unittest.main(argv=argv)
