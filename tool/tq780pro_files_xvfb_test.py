#!/usr/bin/env python3
"""The programming tool's Load and Save on an Xvfb display, driven by xdotool, with files that
are not what they seem: Load of a FIFO (nobody writes it) and of a link to /dev/zero must
refuse at once with a message, with the window still working; Save over a read-only key table
is refused and leaves it as it was; Save over a 0600 key table keeps its mode.

Usage: tq780pro_files_xvfb_test.py <tq780pro>"""
import os
import stat
import subprocess
import sys
import tempfile

from xvfb_tool import (LOAD_BUTTON, MAIN_TITLE, MESSAGE_TITLE, SAVE_BUTTON, TIMEOUT,  # noqa: E402
                       Xdo, fail, start_xvfb, stop, tool_env, wait_until, wait_window)

RECORD_BYTES = 13192


def main():
    tool = os.path.abspath(sys.argv[1])
    xvfb, display = start_xvfb("800x600x24")
    program = None
    try:
        with tempfile.TemporaryDirectory() as tmp:
            env = tool_env(display, tmp, TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
            fifo = os.path.join(tmp, "fifo.bin")
            os.mkfifo(fifo)
            zero = os.path.join(tmp, "zero.bin")
            os.symlink("/dev/zero", zero)

            xdotool = Xdo(env)
            visible = xdotool.visible

            program = subprocess.Popen([tool], env=env, cwd=tmp)
            window = wait_window(xdotool, program, MAIN_TITLE)
            xdotool("windowfocus", "--sync", window)

            def click(x, y):
                xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

            def choose_file(button, title, path):
                click(*button)
                dialog = wait_until(f"the {title} dialog never appeared",
                                    lambda: visible(f"^{title}$"))[0]
                xdotool("windowfocus", "--sync", dialog)
                wait_until("the dialog never had the focus",
                           lambda: xdotool("getwindowfocus", check=False).strip() == dialog)
                xdotool("key", "--delay", "40", "ctrl+a")
                xdotool("type", "--delay", "20", path)
                xdotool("key", "Return")
                wait_until(f"the {title} dialog did not close", lambda: not visible(f"^{title}$"))

            def refused(what):
                message = wait_until(f"no message refused {what}", lambda: visible(MESSAGE_TITLE))[0]
                if program.poll() is not None:
                    fail(f"the tool ended with {program.returncode} after {what}")
                xdotool("windowfocus", "--sync", message)
                xdotool("key", "Return")
                wait_until(f"the message about {what} did not close",
                           lambda: not visible(MESSAGE_TITLE))

            for path in (fifo, zero):
                choose_file(LOAD_BUTTON, "Open", path)
                refused(path)

            def save_over(path):
                """Save As onto an existing file, saying yes when the dialog asks to replace it."""
                click(*SAVE_BUTTON)
                dialog = wait_until("the Save As dialog never appeared",
                                    lambda: visible("^Save As$"))[0]
                xdotool("windowfocus", "--sync", dialog)
                wait_until("the dialog never had the focus",
                           lambda: xdotool("getwindowfocus", check=False).strip() == dialog)
                xdotool("key", "--delay", "40", "ctrl+a")
                xdotool("type", "--delay", "20", path)
                xdotool("key", "Return")
                # The question has the dialog's title: the other window of that name.
                question = wait_until("no question before replacing", lambda: [
                    w for w in visible("^Save As$") if w != dialog])[0]
                xdotool("windowfocus", "--sync", question)
                wait_until("the question never had the focus",
                           lambda: xdotool("getwindowfocus", check=False).strip() == question)
                xdotool("key", "--delay", "40", "alt+y")
                wait_until("the Save As dialog did not close", lambda: not visible("^Save As$"))

            # The window still works: a save goes through and keeps the old file's mode.
            private = os.path.join(tmp, "private.bin")
            with open(private, "wb") as file:
                file.write(b"old")
            os.chmod(private, 0o600)
            save_over(private)
            wait_until("the file was not saved", lambda: os.path.getsize(private) == RECORD_BYTES)
            mode = stat.S_IMODE(os.stat(private).st_mode)
            if mode != 0o600:
                fail(f"the save made a 0600 file {mode:04o}")

            locked = os.path.join(tmp, "locked.bin")
            with open(locked, "wb") as file:
                file.write(b"keep me")
            os.chmod(locked, 0o444)
            save_over(locked)
            refused(locked)
            with open(locked, "rb") as file:
                if file.read() != b"keep me":
                    fail("a read-only key table was replaced")
            if program.poll() is not None:
                fail(f"the tool ended with {program.returncode}")
    finally:
        if program is not None:
            stop(program, TIMEOUT)
        stop(xvfb)
    print("tq780pro files under Xvfb: ok")


if __name__ == "__main__":
    main()
