#!/usr/bin/env python3
"""The start of the Xvfb tests' helper:

- the display outlives its clients: a server that resets when its last client leaves drops a
  client that connects at that moment (the program under test, while xdotool polls for its
  window), so what one client leaves on the display must still be there for the next;
- a program that ends before its window shows fails the start at once with its exit status
  and what it wrote, not after the wait's bound with "the window never appeared".

Usage: xvfb_tool_test.py"""
import contextlib
import io
import os
import subprocess
import sys
import tempfile

from xvfb_tool import TIMEOUT, Tool, fail, start_xvfb, stop  # noqa: E402


def display_outlives_its_clients():
    xvfb, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        subprocess.run(["xprop", "-root", "-f", "TQ780_MARK", "8s", "-set", "TQ780_MARK", "kept"],
                       env=env, check=True, timeout=TIMEOUT)
        # xprop has left: a reset would have cleared the root window's properties.
        read = subprocess.run(["xprop", "-root", "TQ780_MARK"], env=env, check=True,
                              timeout=TIMEOUT, stdout=subprocess.PIPE, text=True).stdout
        if '"kept"' not in read:
            fail(f"the display reset when its last client left: {read.strip()}")
    finally:
        stop(xvfb)


def dead_program_ends_the_start():
    with tempfile.TemporaryDirectory() as tmp:
        program = os.path.join(tmp, "gone")
        with open(program, "w") as file:
            file.write("#!/bin/sh\necho 'cannot open the keyboard' >&2\nexit 3\n")
        os.chmod(program, 0o755)
        said = io.StringIO()
        with contextlib.redirect_stderr(said):
            try:
                Tool(program, tmp)
            except SystemExit:
                pass
            else:
                fail("a program without a window started")
        message = said.getvalue()
        if "ended with 3" not in message or "cannot open the keyboard" not in message:
            fail(f"the failed start does not say how the program ended: {message!r}")


def main():
    display_outlives_its_clients()
    dead_program_ends_the_start()
    print("the Xvfb tests' start: ok")


if __name__ == "__main__":
    sys.exit(main())
