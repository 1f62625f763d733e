#!/usr/bin/env python3
"""The programming tool end to end on an Xvfb display, driven by xdotool.

- Download, where another build's control was registered: the tool registers its own and
  says so; a key is selected, a keystroke is recorded into it with the Edit toggle, and the
  Download toggle sends it to the simulated keyboard, which must then hold the keystroke's
  codes.
- Labels: paste into the label editor from a clipboard that has no owner (a fresh session)
  and from one that recording has just emptied, then a paste of copied text; a key test
  started while the label editor is open. The table is saved through the file dialog and
  the labels are read from the file.
- The window's title names the link; on a real port (a fake kernel's) it names the port, and
  as root the tool says once that it need not run as root.

Usage: tq780pro_xvfb_test.py <tq780pro> <tq780-sim>"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import xvfb_tool  # noqa: E402
from xvfb_tool import (DOWNLOAD_TOGGLE, EDIT_TOGGLE, SAVE_BUTTON, TEST_TOGGLE, TIMEOUT,  # noqa: E402
                       Xdo, fail, key_centre, start_xvfb, stop, tool_env, wait_until,
                       wait_window)

KEY = 12  # column 1, row 4 of the grid

# The key table file: 4 bytes of options, then 157 bytes per key, its label first.
LABEL_BYTES = 21
KEY_ENTRY_BYTES = 157
RECORD_BYTES = 4 + 84 * KEY_ENTRY_BYTES


class Tool(xvfb_tool.Tool):
    """The real program on its own Xvfb display, with the simulated keyboard in `tmp`."""

    def __init__(self, program, tmp, registry=None):
        self.registry = os.path.join(tmp, "registry.json")
        if registry is not None:
            with open(self.registry, "w") as file:
                json.dump(registry, file)
        self.state = os.path.join(tmp, "keyboard.json")
        self.trace = os.path.join(tmp, "link.trace")
        super().__init__(program, tmp, TQ780_SIM_STATE=self.state, TQ780_SIM_TRACE=self.trace)

    def xdotool(self, *args, check=True):
        return self.xdo(*args, check=check)

    def save(self, path):
        """Save through the file dialog; returns the labels of the file, by key number."""
        self.click(*SAVE_BUTTON)
        dialog = wait_until("the save dialog never appeared", lambda: [
            w for w in self.xdotool("search", "--onlyvisible", "--pid", str(self.program.pid),
                                    check=False).split() if w != self.window])[0]
        self.xdotool("windowfocus", "--sync", dialog)
        self.xdotool("type", "--delay", "20", path)
        self.keys("Return")

        def saved():
            try:
                with open(path, "rb") as file:
                    record = file.read()
            except OSError:
                return None
            return record if len(record) == RECORD_BYTES else None
        record = wait_until(f"{path} was never saved", saved)
        labels = {}
        for number in range(1, 85):
            start = 4 + (number - 1) * KEY_ENTRY_BYTES
            field = record[start:start + LABEL_BYTES]
            labels[number] = field.split(b"\0", 1)[0].decode("cp1252")
        return labels


def download(tool, sim):
    tool.click(*key_centre(KEY))   # selects the key, opens its label editor
    tool.click(*EDIT_TOGGLE)       # capture on, into that key
    tool.xdotool("key", "--delay", "40", "a")
    tool.click(*EDIT_TOGGLE)       # capture off
    tool.click(*key_centre(KEY))   # selected again
    tool.click(*DOWNLOAD_TOGGLE)

    def stored():
        try:
            with open(tool.state) as file:
                return json.load(file).get("keys", {}).get(str(KEY))
        except (OSError, ValueError):
            return None
    codes = wait_until(f"key {KEY} never reached the keyboard", stored)
    if codes != [0x1C, 0xF0, 0x1C]:
        fail(f"key {KEY} holds {codes}, not the codes of A")
    shown = subprocess.run([sim, "show"], env=tool.env, check=True, timeout=TIMEOUT,
                           stdout=subprocess.PIPE, text=True).stdout
    if f"key {KEY} (3): 1C F0 1C" not in shown:
        fail("tq780-sim show does not list the key:\n" + shown)

    # The mouse port was off for the download and is on again.
    wait_until("the mouse port was not switched on again",
               lambda: "cc A8" in open(tool.trace).read())
    commands = [line for line in open(tool.trace).read().split("\n") if line.startswith("cc ")]
    if commands != ["cc A7", "cc A8"]:
        fail(f"controller commands {commands}")
    tool.alive("the download")


def labels(tool):
    # A fresh session: the clipboard has no owner. The editor opens on key 12 with "12"
    # selected; neither paste key may end the tool or change the label.
    tool.click(*key_centre(KEY))
    tool.keys("ctrl+v", "shift+Insert")
    tool.alive("a paste from a clipboard without an owner")
    # The tool's own clipboard still pastes: "12" copied and pasted after itself.
    tool.keys("ctrl+c", "End", "ctrl+v")

    # Recording empties the clipboard at each character; a paste right after gets nothing.
    tool.click(*EDIT_TOGGLE)
    tool.click(*key_centre(5))     # the editor on key 5, "5" selected, recording into it
    tool.keys("x", "ctrl+v", "shift+Insert")
    tool.alive("a paste from a clipboard that recording emptied")
    tool.click(*EDIT_TOGGLE)

    # A key test started with the label editor open on key 3: what the keyboard types is
    # for the test, not for the label.
    tool.click(*key_centre(3))
    tool.click(*TEST_TOGGLE)
    tool.keys("1", "Return", "2", "Return")
    tool.click(*TEST_TOGGLE)
    tool.alive("the key test")

    got = tool.save(os.path.join(tool.tmp, "labels.bin"))
    # Recording names Ctrl in the label; the pastes add nothing.
    want = {KEY: "1212", 5: "xCtrl", 3: "3"}
    if {number: got[number] for number in want} != want:
        fail(f"labels {[(number, got[number]) for number in want]}, not {want}")
    tool.alive("the save")


CLASS_ID = "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}"


def another_build(tmp):
    """A registry that names a whole control of another build, copied into `tmp`."""
    lib = os.path.join(os.path.dirname(program_path()), "..", "lib")
    other = os.path.join(tmp, "other")
    os.mkdir(other)
    for name in ("libtq780x.so", "liblnkdrv.so"):
        shutil.copy(os.path.join(lib, name), other)
    return {"CLSID": {CLASS_ID: {"InprocServer32": os.path.join(other, "libtq780x.so")}}}


def program_path():
    return os.path.abspath(sys.argv[1])


def runs_its_own_control(tool):
    with open(tool.registry) as file:
        registered = json.load(file)["CLSID"][CLASS_ID]["InprocServer32"]
    own = os.path.realpath(os.path.join(os.path.dirname(program_path()), "..", "lib",
                                        "libtq780x.so"))
    if os.path.realpath(registered) != own:
        fail(f"the registry names {registered}, not the tool's own {own}")
    if f"registered {own}, which came with this program" not in tool.stderr():
        fail("the tool did not say that it replaced the registration:\n" + tool.stderr())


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
        box = wait_window(xdotool, program, "^TQ780 Program Kit$", "no word about root", errors)

    def window_shown():
        if box:  # Return closes the box once it has the focus
            xdotool("windowfocus", box, check=False)
            xdotool("key", "Return", check=False)
        shown = xdotool.visible("^TQ780 Program Kit \u2014 serio0$")
        if not shown and program.poll() is not None:
            fail(f"the tool ended with {program.returncode} before its window showed; it "
                 f"wrote:\n{open(errors).read()}")
        return shown

    wait_until("the title does not name the port", window_shown)
    said = [line for line in open(errors).read().splitlines() if "root" in line]
    if len(said) != (1 if os.geteuid() == 0 else 0):
        fail(f"the tool said about root: {said}")
    if said and "man tq780pro" not in said[0]:  # a guide an installed system has
        fail(f"the word about root points nowhere: {said}")
    return program


def on_a_real_port(program):
    """The title names the port, and as root the tool says once that it need not be root."""
    xvfb, display = start_xvfb("800x600x24")
    with tempfile.TemporaryDirectory() as tmp:
        env = tool_env(display, tmp)
        xdotool = Xdo(env)

        tool = None
        try:
            tool = real_port(program, env, tmp, xdotool)
        finally:
            if tool is not None:
                stop(tool, TIMEOUT)
            stop(xvfb)


def main():
    program, sim = program_path(), os.path.abspath(sys.argv[2])
    for scenario in (download, labels):
        with tempfile.TemporaryDirectory() as tmp:
            # The download runs where another build's control was registered before.
            tool = Tool(program, tmp, another_build(tmp) if scenario is download else None)
            try:
                if scenario is download:
                    runs_its_own_control(tool)
                    download(tool, sim)
                else:
                    scenario(tool)
            finally:
                tool.close()
    on_a_real_port(program)
    print("tq780pro under Xvfb: ok")


if __name__ == "__main__":
    main()
