#!/usr/bin/env python3
"""The programming tool on an Xvfb display, driven by xdotool, with a key table made under
another code page: GBK bytes that Windows-1252 has no characters for. Loaded and saved again
through the file dialogs, the file comes back byte for byte; once its label is edited, the
save is refused with a message and writes nothing.

Usage: tq780pro_codepage_xvfb_test.py <tq780pro>"""
import os
import struct
import subprocess
import sys
import tempfile

from xvfb_tool import (LOAD_BUTTON, SAVE_BUTTON, Xdo, fail, key_centre, start_xvfb, stop,  # noqa: E402
                       tool_env, wait_until, wait_window, TIMEOUT)

FOREIGN_KEY = 6
FOREIGN_LABEL = b"\x81\x40\x8d\x41"  # GBK: no characters of Windows-1252


def key_table():
    """A key table as the tool writes one for a fresh window, with one foreign label."""
    record = struct.pack("<hh", -1, 63)
    for number in range(1, 85):
        label = FOREIGN_LABEL if number == FOREIGN_KEY else str(number).encode()
        field = (label + b"\0").ljust(21, b" ")
        record += field + struct.pack("<hhhh", 1, 1, -1, 0) + bytes(128)
    assert len(record) == 13192
    return record


def main():
    tool = os.path.abspath(sys.argv[1])
    xvfb, display = start_xvfb("800x600x24")
    program = None
    try:
        with tempfile.TemporaryDirectory() as tmp:
            env = tool_env(display, tmp, TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
            foreign = os.path.join(tmp, "foreign.bin")
            with open(foreign, "wb") as file:
                file.write(key_table())

            xdotool = Xdo(env)
            visible = xdotool.visible

            program = subprocess.Popen([tool], env=env, cwd=tmp)
            window = wait_window(xdotool, program, "^TQ780 Program Kit \u2014 simulated keyboard$")
            xdotool("windowfocus", "--sync", window)

            def click(x, y):
                xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

            def choose_file(button, title, path):
                click(*button)
                dialog = wait_until(f"the {title} dialog never appeared",
                                    lambda: visible(f"^{title}$"))[0]
                xdotool("windowfocus", "--sync", dialog)
                xdotool("key", "--delay", "40", "ctrl+a")
                xdotool("type", "--delay", "20", path)
                xdotool("key", "Return")
                wait_until(f"the {title} dialog did not close", lambda: not visible(f"^{title}$"))

            choose_file(LOAD_BUTTON, "Open", foreign)
            wait_until("the file was not loaded", lambda: visible("^TQ780 Program - foreign.bin \u2014 simulated keyboard$"))

            again = os.path.join(tmp, "again.bin")
            choose_file(SAVE_BUTTON, "Save As", again)
            wait_until("the file was not saved", lambda: os.path.exists(again))
            with open(again, "rb") as file:
                if file.read() != key_table():
                    fail("the label nobody edited did not keep its bytes")

            # Edited, the label still holds what Windows-1252 cannot: refused, nothing written.
            click(*key_centre(FOREIGN_KEY))
            xdotool("key", "--delay", "40", "End", "x")
            edited = os.path.join(tmp, "edited.bin")
            choose_file(SAVE_BUTTON, "Save As", edited)
            wait_until("no message refused the label", lambda: visible("^TQ780 Program Kit$"))
            if os.path.exists(edited):
                fail("an edited label the code page cannot hold was saved")
            if program.poll() is not None:
                fail(f"the tool ended with {program.returncode}")
    finally:
        if program is not None:
            stop(program, TIMEOUT)
        stop(xvfb)
    print("tq780pro code page under Xvfb: ok")


if __name__ == "__main__":
    main()
