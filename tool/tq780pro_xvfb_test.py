#!/usr/bin/env python3
"""The programming tool end to end on an Xvfb display, driven by xdotool: a key is selected,
a keystroke is recorded into it with the Edit toggle, and the Download toggle sends it to the
simulated keyboard, which must then hold the keystroke's codes. The window's title names the
link; on a real port (a fake kernel's) it names the port, and as root the tool says once that
it need not run as root.

Usage: tq780pro_xvfb_test.py <tq780pro> <tq780-sim>"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from xvfb_display import fail, start_xvfb  # noqa: E402

TIMEOUT = 10.0
KEY = 12  # column 1, row 4 of the grid
KEY_UNIT = 42


def key_centre(number):
    index = number - 1
    return (index // 7) * KEY_UNIT + 5 + KEY_UNIT // 2, (index % 7) * KEY_UNIT + 5 + KEY_UNIT // 2


# Centres of the Edit ("Program") and Download toggles, in window pixels.
EDIT_TOGGLE = (232 + 30, 370 + 29)
DOWNLOAD_TOGGLE = (296 + 30, 308 + 29)


def wait_until(what, check):
    deadline = time.monotonic() + TIMEOUT
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.05)


def real_port(tool, env, tmp, xdotool):
    """The tool on the port serio0 of a fake kernel (nothing is sent to it)."""
    port = os.path.join(tmp, "sys/bus/serio/devices/serio0")
    os.makedirs(port)
    os.makedirs(os.path.join(tmp, "sys/bus/serio/drivers/atkbd"))
    os.makedirs(os.path.join(tmp, "sys/bus/serio/drivers/serio_raw"))
    os.symlink("../../drivers/atkbd", os.path.join(port, "driver"))
    open(os.path.join(port, "drvctl"), "w").close()
    real = dict(env, TQ780_LINK="serio:serio0", TQ780_SYSFS=os.path.join(tmp, "sys"),
                TQ780_DEV=tmp)
    errors = os.path.join(tmp, "stderr.txt")
    with open(errors, "w") as err:
        program = subprocess.Popen([tool], env=real, cwd=tmp, stderr=err)
    box = None
    if os.geteuid() == 0:  # the box comes before the window
        box = wait_until("no word about root", lambda: xdotool(
            "search", "--onlyvisible", "--name", "^TQ780 Program Kit$", check=False).split())[0]

    def window_shown():
        if box:  # Return closes the box once it has the focus
            xdotool("windowfocus", box, check=False)
            xdotool("key", "Return", check=False)
        return xdotool("search", "--onlyvisible", "--name", "^TQ780 Program Kit \u2014 serio0$",
                       check=False).split()

    wait_until("the title does not name the port", window_shown)
    said = [line for line in open(errors).read().splitlines() if "root" in line]
    if len(said) != (1 if os.geteuid() == 0 else 0):
        fail(f"the tool said about root: {said}")
    return program


def main():
    tool, sim = (os.path.abspath(path) for path in sys.argv[1:3])
    xvfb, display = start_xvfb("800x600x24")
    program = None
    try:
        with tempfile.TemporaryDirectory() as tmp:
            state = os.path.join(tmp, "keyboard.json")
            trace = os.path.join(tmp, "link.trace")
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LANGUAGE="en",
                       TQ780_SIM_STATE=state, TQ780_SIM_TRACE=trace,
                       TQ780_REGISTRY=os.path.join(tmp, "registry.json"), XDG_RUNTIME_DIR=tmp,
                       XDG_CONFIG_HOME=tmp, TQ780_ETC=tmp)
            for variable in ("WAYLAND_DISPLAY", "TQ780_LINK", "TQ780_SIM_FAULTS", "LC_ALL",
                             "LC_MESSAGES"):
                env.pop(variable, None)

            def xdotool(*args, check=True):
                return subprocess.run(["xdotool", *args], env=env, check=check, timeout=TIMEOUT,
                                      stdout=subprocess.PIPE, text=True).stdout

            program = subprocess.Popen([tool], env=env, cwd=tmp)
            window = wait_until("the window never appeared", lambda: xdotool(
                "search", "--onlyvisible", "--name", "^TQ780 Program Kit \u2014 simulated keyboard$",
                check=False).split())[0]
            xdotool("windowfocus", "--sync", window)

            def click(x, y):
                xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

            click(*key_centre(KEY))   # selects the key, opens its label editor
            click(*EDIT_TOGGLE)       # capture on, into that key
            xdotool("key", "--delay", "40", "a")
            click(*EDIT_TOGGLE)       # capture off
            click(*key_centre(KEY))   # selected again
            click(*DOWNLOAD_TOGGLE)

            def stored():
                try:
                    with open(state) as file:
                        return json.load(file).get("keys", {}).get(str(KEY))
                except (OSError, ValueError):
                    return None
            codes = wait_until(f"key {KEY} never reached the keyboard", stored)
            if codes != [0x1C, 0xF0, 0x1C]:
                fail(f"key {KEY} holds {codes}, not the codes of A")
            shown = subprocess.run([sim, "show"], env=env, check=True, timeout=TIMEOUT,
                                   stdout=subprocess.PIPE, text=True).stdout
            if f"key {KEY} (3): 1C F0 1C" not in shown:
                fail("tq780-sim show does not list the key:\n" + shown)

            # The mouse port was off for the download and is on again.
            wait_until("the mouse port was not switched on again",
                       lambda: "cc A8" in open(trace).read())
            commands = [line for line in open(trace).read().split("\n") if line.startswith("cc ")]
            if commands != ["cc A7", "cc A8"]:
                fail(f"controller commands {commands}")
            if program.poll() is not None:
                fail(f"the tool ended with {program.returncode}")
            program.terminate()
            program.wait(timeout=TIMEOUT)
            program = None
            program = real_port(tool, env, tmp, xdotool)
    finally:
        if program is not None:
            program.terminate()
            try:
                program.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        xvfb.terminate()
        xvfb.wait()
    print("tq780pro under Xvfb: ok")


if __name__ == "__main__":
    main()
