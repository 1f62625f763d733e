#!/usr/bin/env python3
"""The tool as an editor, on an Xvfb display with real mouse and key events (xdotool):

- presses below a selected key reach the key under the label editor: a right press or a
  Shift+click merges, a plain click selects it and what is typed goes into its label;
- a key pressed in the editor and let go on another button (Ctrl+click) does not swallow
  the name of the next key recorded;
- the label editor of a key in the last column lies inside the window;
- the editor marks what a save leaves out of a label, and a 2 MB paste is cut to what a
  label can use;
- a block, the Sound box and the speed slider are changes that Load asks about; a download
  is none;
- a failed download names the key, says that the keyboard took none, and whether nothing
  answered or the keyboard refused;
- a setting the keyboard did not take is told, and the Sound box shows what it has.

Usage: tq780pro_editing_xvfb_test.py <tq780pro>"""
import os
import struct
import subprocess
import sys
import tempfile

from xvfb_tool import (DOWNLOAD_TOGGLE, EDIT_TOGGLE, LOAD_BUTTON, MESSAGE_TITLE,  # noqa: E402
                       TIMEOUT, Tool, fail, key_centre, saved_keys, saved_record, wait_until)

SOUND_BOX = (360 + 22 + 10, 304 + 20 + 10)
SPEED_SLIDER = (360 + 16 + 58, 304 + 72 + 13)
FAILED = "Program TQ780 is failed,Check the TQ7800 Connector!!"


def presses_below_the_editor(tool):
    tool.click_key(9)                 # the editor opens under key 9, over key 10
    tool.click_key(10, button="3")    # a right press on key 10: keys 9 and 10, one key
    tool.click_key(16)
    tool.click_key(17)                # selects key 17, not a place in key 16's label
    tool.type("Tax")
    tool.click_key(23)
    tool.click_key(24, modifier="shift")  # Shift+click merges as a right press does
    tool.alive("presses on the keys under the label editor")

    # Recording: Ctrl is pressed in key 40's editor and let go on key 50's button.
    tool.click(*EDIT_TOGGLE)
    tool.click_key(40)
    tool.click_key(50, modifier="ctrl")
    tool.click_key(60)
    tool.keys("F5", "F6")
    tool.click(*EDIT_TOGGLE)

    keys = saved_keys(tool, "edited.bin")
    for number, (width, height, key_id) in {9: (1, 2, 8), 10: (1, 1, 8), 23: (1, 2, 22),
                                            24: (1, 1, 22), 16: (1, 1, -1),
                                            17: (1, 1, -1)}.items():
        if keys[number][1:4] != (width, height, key_id):
            fail(f"key {number} is {keys[number][1:4]}, not {(width, height, key_id)}")
    if (keys[16][0], keys[17][0]) != ("16", "Tax"):
        fail(f"labels of keys 16 and 17: {keys[16][0]!r}, {keys[17][0]!r}")
    if keys[60][0] != "F5F6" or keys[60][4] != [0x03, 0xF0, 0x03, 0x0B, 0xF0, 0x0B]:
        fail(f"key 60 recorded {keys[60][0]!r} {keys[60][4]}, not F5F6 with its codes")


def darkest(tool, x, y, width, height):
    """The darkest channel of any pixel in a rectangle of the window, 0..255."""
    text = subprocess.run(["import", "-window", tool.window, "-crop",
                           f"{width}x{height}+{x}+{y}", "-depth", "8", "txt:-"], env=tool.env,
                          check=True, timeout=TIMEOUT, stdout=subprocess.PIPE, text=True).stdout
    values = [int(float(part)) for line in text.splitlines()[1:]
              for part in line.split("(", 1)[1].split(")", 1)[0].split(",")[:3]]
    return min(values)


def editor_inside_the_window(tool):
    # Key 80 is in the last column and its editor wider than a key: inside the window it
    # lies over key 74, bottom left of key 80, whose number it hides once it is empty.
    tool.click_key(80)
    tool.keys("ctrl+a", "Delete")
    x, y = key_centre(74)
    wait_until("the editor of key 80 does not lie over key 74 (past the window's edge?)",
               lambda: darkest(tool, x - 10, y - 6, 20, 12) >= 0xC0)


def first_window_after_load(tool):
    """Clicks Load; the title of what comes first: the question or the Open dialog."""
    tool.click(*LOAD_BUTTON)

    def shown():
        if [w for w in tool.xdo.visible(MESSAGE_TITLE) if w != tool.window]:
            return "question"
        return "Open" if tool.xdo.visible("^Open$") else None
    return wait_until("Load opened neither a question nor its dialog", shown)


def changes_that_load_asks_about(tool, change, what):
    change()
    if first_window_after_load(tool) != "question":
        fail(f"Load threw away {what} without a question")
    tool.answer(MESSAGE_TITLE, "Escape", "of Load about unsaved changes")  # Cancel
    tool.alive(what)


def a_download_is_no_change(tool):
    tool.click(*DOWNLOAD_TOGGLE)
    tool.answer(MESSAGE_TITLE, "Return", "after the download")
    if first_window_after_load(tool) != "Open":
        fail("a download counted as a change of the key table")
    tool.answer("^Open$", "Escape", "Open")
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+q")  # nothing to save: the window closes without a question

    def ended():
        if [w for w in tool.xdo.visible(MESSAGE_TITLE) if w != tool.window]:
            fail("closing after a download asked to save")
        return tool.program.poll() is not None
    wait_until("Ctrl+Q did not close the window", ended)
    if tool.program.returncode != 0:
        fail(f"the tool ended with {tool.program.returncode}")


SILENT = "Nothing answered: the keyboard is not connected or not powered."
REFUSED = "The keyboard refused the key: it answered FE instead of FA."


def failed_download_names_the_key(tool, why, not_why):
    tool.click(*DOWNLOAD_TOGGLE)
    text = tool.message_text("after the download")
    for said in (FAILED, "Key 1 was not taken.", "The keyboard took no key of this download.",
                 why):
        if said not in text:
            fail(f"the message does not say {said!r}:\n{text}")
    if not_why in text:
        fail(f"the message says {not_why!r}:\n{text}")


def a_refused_setting_says_so(tool):
    tool.click(*SOUND_BOX)
    text = tool.message_text("after the Sound box")
    if "The keyboard did not take the setting" not in text:
        fail(f"the refused setting was not told: {text!r}")
    # And why: the link opened, the keyboard did not answer.
    if "Nothing answered: the keyboard is not connected or not powered." not in text:
        fail(f"the refused setting was told without a reason: {text!r}")
    # The box is checked again, as the keyboard has it, and that is no change to ask about.
    if first_window_after_load(tool) != "Open":
        fail("a refused setting counted as a change of the key table")
    tool.answer("^Open$", "Escape", "Open")
    record = saved_record(tool, "refused.bin")
    if struct.unpack_from("<h", record)[0] != -1:
        fail("the Sound box shows a setting the keyboard did not take")


def marked(tool, x, y, width, height):
    """Whether a rectangle of the window shows the mark of text a save does not keep."""
    text = subprocess.run(["import", "-window", tool.window, "-crop",
                           f"{width}x{height}+{x}+{y}", "-depth", "8", "txt:-"], env=tool.env,
                          check=True, timeout=TIMEOUT, stdout=subprocess.PIPE, text=True).stdout
    for line in text.splitlines()[1:]:
        red, green, blue = (int(float(part)) for part in
                            line.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        if red >= 0xF0 and 0x90 <= green <= 0xD0 and 0x90 <= blue <= 0xD0:
            return True
    return False


def the_label_limit_shows(tool):
    # 29 characters: the key table keeps 21 of them, the editor marks the other 8.
    tool.click_key(40)
    tool.type("abcdefghijklmnopqrstuvwxyz012")
    x, y = key_centre(40)
    wait_until("the editor does not mark what a save leaves out",
               lambda: marked(tool, x - 21, y + 21, 85, 37))

    # A paste of 2 MB: the editor keeps what a label can use.
    clipboard = subprocess.Popen(["xsel", "--nodetach", "--clipboard", "--input"],
                                 env=tool.env, stdin=subprocess.PIPE)
    try:
        clipboard.stdin.write(b"x" * (2 << 20))
        clipboard.stdin.close()
        tool.click_key(41)
        tool.keys("ctrl+v")
        tool.keys("ctrl+a")  # the selection is X's primary selection

        def held():
            run = subprocess.run(["xsel", "--primary", "--output"], env=tool.env,
                                 timeout=TIMEOUT, stdout=subprocess.PIPE)
            return len(run.stdout) if run.stdout.startswith(b"xxx") else None
        size = wait_until("the pasted label never showed in the editor", held)
        if size > 256:
            fail(f"the label editor holds {size} characters of a 2 MB paste")
    finally:
        clipboard.kill()
        clipboard.wait()
    keys = saved_keys(tool, "limit.bin")
    if (keys[40][0], keys[41][0]) != ("abcdefghijklmnopqrstu", "x" * 21):
        fail(f"labels {keys[40][0]!r} and {keys[41][0]!r} saved")


def main():
    program = os.path.abspath(sys.argv[1])
    scenarios = [
        (presses_below_the_editor, {}),
        (the_label_limit_shows, {}),
        (editor_inside_the_window, {}),
        (lambda tool: changes_that_load_asks_about(
            tool, lambda: (tool.click_key(1), tool.click_key(2, button="3")), "a new block"), {}),
        (lambda tool: changes_that_load_asks_about(
            tool, lambda: tool.click(*SOUND_BOX), "the Sound box"), {}),
        (lambda tool: changes_that_load_asks_about(
            tool, lambda: (tool.click(*SPEED_SLIDER), tool.keys("Home")), "the speed"), {}),
        (a_download_is_no_change, {}),
        (lambda tool: failed_download_names_the_key(tool, SILENT, REFUSED),
         {"TQ780_SIM_FAULTS": "absent"}),
        # Silent at first, then refusing: the answer to the byte given up on (the 16th in a
        # row) is what counts.
        (lambda tool: failed_download_names_the_key(tool, REFUSED, SILENT),
         {"TQ780_SIM_FAULTS": "mute@1-15,fe@16-100000"}),
        (a_refused_setting_says_so, {"TQ780_SIM_FAULTS": "absent"}),
    ]
    for scenario, settings in scenarios:
        with tempfile.TemporaryDirectory() as tmp:
            tool = Tool(program, tmp, TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"),
                        **settings)
            try:
                scenario(tool)
                if scenario is not a_download_is_no_change:
                    tool.alive("the scenario")
            finally:
                tool.close()
    print("tq780pro editing under Xvfb: ok")


if __name__ == "__main__":
    main()
