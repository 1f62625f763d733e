#!/usr/bin/env python3
"""Undo and redo in the tool's window on an Xvfb display, with real mouse and key events
(xdotool): Ctrl+Z takes back, and Ctrl+Shift+Z (or Ctrl+Y) brings again, a label typed on one visit of
the label editor (also while the editor has the focus, which selects the label again), a
merge, a split, a recording, a cleared key, the Sound option and Clear of all keys; while recording, Ctrl+Z is recorded and
takes nothing back; what is saved afterwards is the table as undone; an undo back to what
was saved clears the title's unsaved mark.

Usage: tq780pro_undo_xvfb_test.py <tq780pro>"""
import os
import sys
import tempfile
import tomllib

from xvfb_tool import (EDIT_TOGGLE, MESSAGE_TITLE, RESET_BUTTON, SAVE_BUTTON, Tool,  # noqa
                       fail, wait_until)

SOUND_BOX = (360 + 22 + 10, 304 + 20 + 10)
TITLE = "^TQ780 Program - undo\\.toml{} \u2014 simulated keyboard$"


def edit(tool):
    # Typed on two keys, each one visit of the editor: two steps.
    tool.click_key(5)
    tool.type("Tax")
    tool.click_key(6)
    tool.type("Sum")
    tool.keys("ctrl+z", "ctrl+z", "ctrl+shift+z")  # key 6 back, key 5 back, key 5 again
    # Ctrl+Z while the editor has the focus is the table's, not the editor's own.
    tool.click_key(7)
    tool.type("ab")
    tool.keys("ctrl+z", "Escape")

    tool.click_key(9)
    tool.click_key(10, button="3")  # 9 and 10 one above the other
    tool.keys("ctrl+z")
    tool.click_key(16)
    tool.click_key(17, button="3")
    tool.keys("ctrl+z", "ctrl+shift+z")
    tool.click_key(16, button="3")  # split, and taken back
    tool.keys("ctrl+z")

    # A recording is one step, whatever it recorded.
    tool.click_key(20)
    tool.click(*EDIT_TOGGLE)
    tool.type("a")
    tool.click(*EDIT_TOGGLE)
    tool.keys("ctrl+z")
    tool.click_key(21)
    tool.click(*EDIT_TOGGLE)
    tool.type("b")
    tool.click(*EDIT_TOGGLE)
    # While recording, Ctrl+Z is a keystroke to record: key 21's recording stays.
    tool.click_key(22)
    tool.click(*EDIT_TOGGLE)
    tool.keys("ctrl+z")
    tool.click(*EDIT_TOGGLE)
    # Clear of the selected key, taken back.
    tool.click_key(21)
    tool.click(*RESET_BUTTON)
    tool.keys("ctrl+z", "Escape")

    tool.click(*SOUND_BOX)  # off, then back on
    tool.keys("ctrl+z")

    # Clear of every key, taken back.
    tool.click_key(21)  # a second click: no key is selected
    tool.click(*RESET_BUTTON)
    tool.answer(MESSAGE_TITLE, "Return", "asking whether to clear all keys")
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+z")

    # An undo in the editor gives the label back selected: what is typed replaces it.
    tool.click_key(40)
    tool.type("Tax")
    tool.keys("ctrl+z")
    tool.type("X")
    tool.keys("Escape")
    # Ctrl+Y brings back, as Ctrl+Shift+Z does.
    tool.click_key(41)
    tool.type("Sum")
    tool.keys("Escape", "ctrl+z", "ctrl+y")


def saved(tool, path):
    tool.choose_file(SAVE_BUTTON, "Save As", path)

    def table():
        try:
            with open(path, "rb") as file:
                return tomllib.load(file)
        except (OSError, tomllib.TOMLDecodeError):
            return None
    return wait_until(f"{path} was never saved", table)


def check(table):
    keys = {key["number"]: key for key in table.get("key", [])}
    expected = {
        5: {"label": "Tax"},
        6: None, 7: None, 9: None, 10: None, 20: None,  # as they were: not listed
        16: {"block": "1x2"},
        21: {"codes": "32 F0 32"},
        40: {"label": "X"},
        41: {"label": "Sum"},
    }
    for number, fields in expected.items():
        key = keys.get(number)
        if fields is None:
            if key is not None:
                fail(f"key {number} was not taken back: {key}")
            continue
        if key is None or any(key.get(f) != v for f, v in fields.items()):
            fail(f"key {number} is {key}, not {fields}")
    recorded = keys.get(22, {}).get("codes", "").split()
    if "1A" not in recorded or "14" not in recorded:
        fail(f"Ctrl+Z was not recorded into key 22: {recorded}")
    if table.get("settings", {}).get("buzzer") is not True:
        fail(f"the Sound option was not taken back: {table.get('settings')}")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        tool = Tool(program, tmp, TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
        try:
            edit(tool)
            tool.alive("the edits")
            path = os.path.join(tmp, "undo.toml")
            check(saved(tool, path))
            tool.wait_title(TITLE.format(""), "the saved table's title is marked unsaved")
            tool.click_key(30)
            tool.type("X")
            tool.wait_title(TITLE.format("\\*"), "an edit after the save leaves no mark")
            tool.keys("ctrl+z")
            tool.wait_title(TITLE.format(""), "an undo back to the saved table left the mark")
            tool.alive("the undo")
        finally:
            tool.close()
    print("tq780pro undo and redo under Xvfb: ok")


if __name__ == "__main__":
    main()
