"""An Xvfb display of its own for end-to-end runs under X (imported by the tests that need one)."""
import os
import subprocess
import sys


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_xvfb(size="800x600x24"):
    """Starts Xvfb on a free display; returns the process and the display name (":N")."""
    # Xvfb picks a free display number itself and writes it to the descriptor.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().strip().decode()
    if not number:
        xvfb.kill()
        xvfb.wait()
        fail("Xvfb did not start")
    return xvfb, ":" + number
