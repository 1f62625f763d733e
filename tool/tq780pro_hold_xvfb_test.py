#!/usr/bin/env python3
"""The Download while another program holds the keyboard's lock, on an Xvfb display with real
mouse events (xdotool) and a real second process holding the simulated keyboard's lock:

- the window goes on painting while the tool waits for the keyboard: unmapped and mapped
  again, it is drawn again, before the holder lets go (after which the download goes through);
- held to the end, the refusal says first that the other program has the keyboard, naming it
  and its process, and only then the connector text;
- a setting sent while the keyboard is held is refused with the same reason.

Usage: tq780pro_hold_xvfb_test.py <tq780pro>"""
import os
import subprocess
import sys
import tempfile

from xvfb_tool import DOWNLOAD_TOGGLE, MESSAGE_TITLE, TIMEOUT, Tool, fail, wait_until  # noqa

SOUND_BOX = (360 + 22 + 10, 304 + 20 + 10)
CONNECTOR = "Program TQ780 is failed,Check the TQ7800 Connector!!"

# Holds the lock as the suite's programs do (flock, its name and process id in the file) until
# told to let go.
HOLDER = """
import fcntl, os, sys
lock = open(sys.argv[1], "a+")
fcntl.flock(lock, fcntl.LOCK_EX)
lock.truncate(0)
lock.write("keyholder %d\\n" % os.getpid())
lock.flush()
print("held", flush=True)
sys.stdin.readline()
"""


class Holder:
    def __init__(self, lock_path):
        self.process = subprocess.Popen([sys.executable, "-c", HOLDER, lock_path],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "held":
            fail("the second program could not take the keyboard's lock")
        self.named = f"is in use by keyholder (process {self.process.pid})"

    def release(self):
        if self.process.poll() is None:
            self.process.stdin.write("go\n")
            self.process.stdin.flush()
            self.process.wait(timeout=TIMEOUT)


def black(picture):
    pixels = picture[2]
    dark = sum(1 for i in range(0, len(pixels), 3 * 97) if max(pixels[i:i + 3]) < 16)
    return dark * 97 * 3 > len(pixels) * 0.9


def repaints_while_waiting(tool, lock):
    holder = Holder(lock)
    try:
        tool.click(*DOWNLOAD_TOGGLE)
        tool.xdo("windowunmap", "--sync", tool.window)
        tool.xdo("windowmap", "--sync", tool.window)
        # Only once the window is drawn again does the holder let go: a window that cannot
        # paint while it waits is never drawn again.
        wait_until("the window was never drawn again after it was mapped",
                   lambda: not black(tool.picture()))
    finally:
        holder.release()
    said = tool.message_text("after the download")
    if said != "Program TQ780 is successful":
        fail(f"the window was drawn again only after the wait had ended: {said!r}")


def refusal_names_the_holder(tool, lock):
    holder = Holder(lock)
    try:
        tool.xdo.focus(tool.window)
        tool.click(*DOWNLOAD_TOGGLE)
        lines = tool.message_text("refusing the download").splitlines()
        if not lines or holder.named not in lines[0] or lines[-1] != CONNECTOR:
            fail(f"the refusal does not name the holder first: {lines}")
        tool.xdo.focus(tool.window)
        tool.click(*SOUND_BOX)
        said = tool.message_text("refusing the setting")
        if holder.named not in said:
            fail(f"the refused setting does not name the holder: {said!r}")
    finally:
        holder.release()


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        state = os.path.join(tmp, "keyboard.json")
        # The wait outlasts any machine's slowness, so the window is seen painting while it
        # waits however long the pictures take; the holder ends the wait.
        tool = Tool(program, tmp, TQ780_SIM_STATE=state, TQ780_LOCK_WAIT_MS="600000")
        try:
            wait_until("the window was never drawn", lambda: not black(tool.picture()))
            repaints_while_waiting(tool, state + ".lock")
            tool.alive("the keyboard held by another program")
        finally:
            tool.close()
        # The usual wait, which ends in the refusal.
        tool = Tool(program, tmp, TQ780_SIM_STATE=state)
        try:
            wait_until("the window was never drawn", lambda: not black(tool.picture()))
            refusal_names_the_holder(tool, state + ".lock")
            tool.alive("the keyboard held by another program")
        finally:
            tool.close()
    print("tq780pro with the keyboard held by another program under Xvfb: ok")


if __name__ == "__main__":
    main()
