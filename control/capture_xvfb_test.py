#!/usr/bin/env python3
"""Capture end to end: keys typed by xdotool on an Xvfb display reach the control's capture
and still reach the line edit of the host window (capture_host)."""
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from xvfb_display import fail, start_xvfb  # noqa: E402

TIMEOUT = 60.0  # a bound for a loaded machine; every wait ends as soon as its event comes


class Host:
    def __init__(self, program, env):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, env=env)
        first = self.read_line()
        if not first.startswith("ready "):
            fail("host did not start: " + first)
        self.window = first.split()[1]

    def read_line(self):
        ready, _, _ = select.select([self.proc.stdout], [], [], TIMEOUT)
        if not ready:
            fail("host did not answer")
        return self.proc.stdout.readline().strip()

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.read_line()

    def do(self, command):
        answer = self.ask(command)
        if answer != "ok":
            fail(f"{command}: {answer}")

    def report(self):
        fields = dict(item.split("=", 1) for item in self.ask("report").split(" ", 3))
        return fields

    def wait_for(self, **want):
        """Polls the report until it shows `want` (the keystrokes are on their way)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            got = self.report()
            if all(got[k] == v for k, v in want.items()):
                return got
            if time.monotonic() > deadline:
                fail(f"wanted {want}, host reports {got}")
            time.sleep(0.05)


def main():
    host_program = sys.argv[1]
    xvfb, display = start_xvfb("640x480x24")
    host = None
    try:
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", TQ780_SIM_STATE="",
                       TQ780_REGISTRY=os.path.join(tmp, "registry.json"),
                       XDG_RUNTIME_DIR=tmp)
            env.pop("WAYLAND_DISPLAY", None)

            def xdotool(*args):
                subprocess.run(["xdotool", *args], env=env, check=True, timeout=TIMEOUT)

            host = Host(host_program, env)
            xdotool("windowfocus", "--sync", host.window)
            deadline = time.monotonic() + TIMEOUT
            while host.ask("focus") != "focus=1":
                if time.monotonic() > deadline:
                    fail("the line edit never got the focus")
                time.sleep(0.05)

            host.do("create")
            host.do("capture on")
            host.do("capture on")  # a second hook would record every byte twice
            xdotool("type", "--delay", "40", "ab")
            got = host.wait_for(text="ab", events="vk65,1C,F0,1C,vk66,32,F0,32")
            if got["capkeydata"] != "1" or got["stored"] != "1C,F0,1C,32,F0,32":
                fail(f"capture on: {got}")

            host.do("clear")
            xdotool("keydown", "Shift_L", "key", "a", "keyup", "Shift_L")
            host.wait_for(text="A", events="vk16,12,vk65,1C,F0,1C,F0,12")
            # A fast chord: "key shift+a" lets go of Shift before A, as fast fingers do; the
            # chord still encloses its key.
            host.do("clear")
            xdotool("key", "shift+a", "ctrl+z")
            host.wait_for(events="vk16,12,vk65,1C,F0,1C,F0,12,vk17,14,vk90,1A,F0,1A,F0,14",
                          stored="12,1C,F0,1C,F0,12,14,1A,F0,1A,F0,14")

            # A held key: X11 sends auto-repeated release and press pairs; recorded once.
            host.do("clear")
            xdotool("keydown", "x")
            time.sleep(1.0)
            xdotool("keyup", "x")
            got = host.wait_for(events="vk88,22,F0,22")
            if len(got["text"]) < 2 or set(got["text"]) != {"x"}:
                fail(f"the held key did not repeat into the line edit: {got}")

            # Right Ctrl, Right Alt and Right Windows by key code: by name xdotool would press
            # the left one with it, as the modifier the name needs.
            host.do("clear")
            xdotool("key", "--delay", "40", "105", "108", "Home", "KP_Divide", "KP_Enter",
                    "Insert", "Super_L", "134", "Pause")
            host.wait_for(text="/", events=",".join([
                "vk17,E0,14,E0,F0,14", "vk18,E0,11,E0,F0,11", "vk36,E0,6C,E0,F0,6C",
                "vk111,E0,4A,E0,F0,4A", "vk13,E0,5A,E0,F0,5A", "vk45,E0,70,E0,F0,70",
                "vk91,E0,1F,E0,F0,1F", "vk92,E0,27,E0,F0,27", "vk19,E1,14,77,E1,F0,14,F0,77"]))

            recorded = host.report()["events"]
            host.do("capture off")
            xdotool("type", "d")
            got = host.wait_for(text="/d")
            if got["capkeydata"] != "0" or got["events"] != recorded:
                fail(f"capture off: {got}")

            # Destroyed with capture on: later keystrokes still type and reach no control.
            host.do("capture on")
            host.do("destroy")
            xdotool("type", "e")
            got = host.wait_for(text="/de")
            if got["events"] != recorded:
                fail(f"keystrokes recorded after the control was destroyed: {got}")

            host.proc.stdin.write("quit\n")
            host.proc.stdin.flush()
            if host.proc.wait(timeout=TIMEOUT) != 0:
                fail(f"host ended with {host.proc.returncode}")
            host = None
    finally:
        if host is not None:
            host.proc.kill()
            host.proc.wait()
        xvfb.kill()
        xvfb.wait()
    print("capture under Xvfb: ok")


if __name__ == "__main__":
    main()
