"""End-to-end runs of tq780-02 in a pseudo-terminal: key configuration, buzzer on; the same
on a simulated keyboard that cannot write its state file; a COD file that cannot be loaded;
and the byte link's verdicts as the terminal shows them."""

import json
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import ConsoleRun, parse_args  # noqa: E402

ARGS = None


def set_buzzer_on(r):
    r.wait_text(18, 23, "[5]  QUIT")
    r.send("2")
    r.wait_text(7, 20, "***** KEY CONFIGURATION *****")
    r.send("1")
    r.wait_text(18, 35, "KEY BUZZER (1)ON or (2)OFF :")
    r.send("1" + "\r")
    r.wait_text(25, 30, "<Press any key to continue>")
    status = r.text(25, 60, 20)
    r.send(" ")
    r.wait_text(7, 20, "***** KEY CONFIGURATION *****")
    r.send("3")
    return status


class KeyConfiguration(unittest.TestCase):
    def test_buzzer_on_is_sent_and_reported(self):
        with ConsoleRun(ARGS.program, ARGS.data) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("2")
            r.wait_text(7, 20, "***** KEY CONFIGURATION *****")
            r.send("1")
            r.wait_text(18, 35, "KEY BUZZER (1)ON or (2)OFF :")
            r.send("1" + "\r")
            r.wait_text(25, 60, "STATUS: SET OK      ")
            self.assertEqual(r.text(25, 30, 27), "<Press any key to continue>", r.dump())
            r.send(" ")
            r.wait_text(7, 20, "***** KEY CONFIGURATION *****")
            r.send("3")
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["settings"]["2"], 0)

    def test_a_keyboard_that_cannot_keep_the_setting_does_not_acknowledge_it(self):
        with ConsoleRun(ARGS.program, ARGS.data) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            # A full disk, as far as the rename is concerned: a folder with something in it
            # stands where the state file goes.
            os.mkdir(r.state_file)
            open(os.path.join(r.state_file, "inside"), "w").close()
            self.assertEqual(set_buzzer_on(r), "STATUS: SET FAIL    ")

            shutil.rmtree(r.state_file)
            self.assertEqual(set_buzzer_on(r), "STATUS: SET OK      ")
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            with open(r.state_file) as f:
                self.assertEqual(json.load(f)["settings"]["2"], 0)
            # Said once, and only once the screen is given back, so that it garbles nothing.
            said = b"cannot write simulated keyboard state " + r.state_file.encode()
            self.assertEqual(r.raw.count(said), 1, r.raw)
            self.assertIn(said, r.raw.split(b"\x1b[?1049l")[-1])


class KeyboardType(unittest.TestCase):
    def test_a_cod_file_that_cannot_be_loaded_beeps_and_says_why(self):
        def bad_cod(workdir):
            with open(os.path.join(workdir, "TQ780-GR.COD"), "w") as f:
                f.write("1,2,3,&HXY\n")
        with ConsoleRun(ARGS.program, ARGS.data, prepare=bad_cod) as r:
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("3")
            r.wait_text(14, 25, "[3]  SET KEYBOARD TYPE")
            r.send("3")
            r.wait_text(20, 20, "[1] U.S [2] GERMAN [3] FRENCH [4] SPANISH: ")
            r.send("2\r")
            r.wait_text(25, 30, "<Press any key to continue>")
            self.assertEqual(r.text(25, 60, 21), "BAD FILE TQ780-GR.COD")
            self.assertEqual(r.text(22, 20, 42), "TQ780-GR.COD: ITEM 4 IS NOT A NUMBER: &HXY")
            r.wait_bells(3)
            r.send(" ")
            r.wait_text(14, 25, "[3]  SET KEYBOARD TYPE")
            r.send("4")
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)
            self.assertEqual(r.bells(), 3)

    def test_a_failed_type_download_says_whether_the_type_changed(self):
        # The type packet is bytes 1..5, the frame of character 00 starts at byte 6.
        for faults, line in (("fe@1-7", "TYPE NOT ACCEPTED: KEYBOARD TYPE UNCHANGED"),
                             ("fe@6-12", "TYPE SET; CHAR 00 NOT ACCEPTED, 0/128 STORED")):
            with self.subTest(faults=faults):
                with ConsoleRun(ARGS.program, ARGS.data,
                                env={"TQ780_SIM_FAULTS": faults}) as r:
                    r.wait_text(18, 23, "[5]  QUIT")
                    r.send("3")
                    r.wait_text(14, 25, "[3]  SET KEYBOARD TYPE")
                    r.send("3")
                    r.wait_text(20, 20, "[1] U.S [2] GERMAN [3] FRENCH [4] SPANISH: ")
                    r.send("2\r")
                    r.wait_text(25, 30, "<Press any key to continue>", timeout=30)
                    self.assertEqual(r.text(24, 1, len(line)), line)
                    self.assertEqual(r.text(25, 60, 19), "STATUS:PROGRAM FAIL")
                    r.send(" ")
                    r.wait_text(14, 25, "[3]  SET KEYBOARD TYPE")
                    r.send("4")
                    r.wait_text(18, 23, "[5]  QUIT")
                    r.send("5")
                    self.assertEqual(r.wait_exit(), 0)


class LinkVerdicts(unittest.TestCase):
    def test_every_verdict_reaches_the_terminal(self):
        # The fifth byte is refused twice, the tenth never answered: the retries and the give-up
        # are overwritten within microseconds, yet each is drawn.
        env = {"TQ780_SIM_FAULTS": "fe@5-6,mute@9-15"}
        with ConsoleRun(ARGS.program, ARGS.data, env=env) as r:
            self.assertEqual(set_buzzer_on(r), "STATUS: SET OK      ")
            self.assertIn(b"Resend", r.raw)
            r.wait_text(18, 23, "[5]  QUIT")
            self.assertEqual(set_buzzer_on(r), "STATUS: SET FAIL    ")
            self.assertIn(b"No Responce", r.raw)
            r.wait_text(18, 23, "[5]  QUIT")
            r.send("5")
            self.assertEqual(r.wait_exit(), 0)


if __name__ == "__main__":
    ARGS, argv = parse_args()
    unittest.main(argv=argv)
