#!/usr/bin/env python3
"""The key grid from the keyboard, on an Xvfb display with real key events (xdotool):

- Escape closes the label editor and gives the focus back to its key, marked; Tab leaves
  the grid and comes back to the key selected last; the arrow keys move the focus within the
  grid, and Space and Return click the focused key in the current mode (here, the label
  editor opens on it);
- the Menu key merges the focused key with the selected one and Shift+F10 splits a block, as
  the right button does;
- every stop of the Tab chain shows that it has the focus: no stop is out of sight;
- F1 lists the window's keys;
- while keystrokes are recorded, Tab, the arrows, Space and Return are recorded into the
  selected key and move nothing, though a key of the grid has the focus.

Usage: tq780pro_grid_xvfb_test.py <tq780pro>"""
import os
import sys
import tempfile

from xvfb_tool import (EDIT_TOGGLE, KEY_UNIT, Tool, crop, fail, key_centre,  # noqa: E402
                       saved_keys)

# Make codes of Tab, Right (after E0), Space and Return.
TAB, RIGHT, SPACE, RETURN = 0x0D, 0x74, 0x29, 0x5A


def edit_focused_key(tool, moves, opener, text):
    """The moves from the focused key, then opener on the key reached and text at its end."""
    tool.keys(*moves, opener)
    tool.keys("End")
    tool.type(text)
    tool.keys("Escape")


def key_picture(picture, number):
    x, y = key_centre(number)
    return crop(picture, x - KEY_UNIT // 2, y - KEY_UNIT // 2, KEY_UNIT, KEY_UNIT)


def check_focus_marks(tool):
    """Escape gives the focus back to the key, marked; an arrow moves the mark on."""
    tool.click_key(20)
    tool.keys("Escape")
    on_20 = tool.settled_picture()
    tool.keys("Right")
    on_27 = tool.settled_picture()
    if key_picture(on_20, 20) == key_picture(on_27, 20):
        fail("key 20 shows no focus after Escape from its label editor")
    if key_picture(on_20, 27) == key_picture(on_27, 27):
        fail("key 27 shows no focus after the arrow moved it there")
    tool.keys("space", "Escape")  # key 20 deselected, key 27 selected and focused


def check_tab_chain(tool):
    """Round the Tab chain: it repeats with a period, and within one round every stop looks
    different, so none of them hides the focus. The first round only settles the window (the
    pointer's hover fading)."""
    tool.xdo("mousemove", "0", "0")  # no hover and no tooltip in the pictures
    for _ in range(12):
        tool.keys("Tab")
    pictures = []
    for _ in range(24):
        tool.keys("Tab")
        pictures.append(tool.settled_picture()[2])
    period = next((p for p in range(2, 13)
                   if all(pictures[i] == pictures[i + p] for i in range(len(pictures) - p))),
                  None)
    if period is None:
        fail("the Tab chain does not come round in 12 stops")
    distinct = len(set(pictures[:period]))
    if distinct != period:
        fail(f"{period - distinct + 1} of the {period} Tab stops look alike: the focus is on "
             "something out of sight or unmarked")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        tool = Tool(program, tmp, TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
        try:
            tool.click_key(5)
            tool.keys("Escape")
            # Key 5 has the focus again: one column right and one row down is key 13.
            edit_focused_key(tool, ["Right", "Down"], "space", "N")
            # Out of the grid and back with Tab: key 13, the key selected last; one column
            # left: key 6.
            edit_focused_key(tool, ["shift+Tab", "Tab", "Left"], "Return", "T")
            # Key 6 has the focus and is the key recorded into.
            tool.click(*EDIT_TOGGLE)
            tool.keys("Tab", "Right", "space", "Return")
            tool.click(*EDIT_TOGGLE)
            tool.alive("the keys of the grid")

            # Key 9 selected, the focus one down on key 10: Menu joins them one above the
            # other. Keys 30 and 37 side by side, then Shift+F10 on the block splits it.
            tool.click_key(9)
            tool.keys("Escape", "Down", "Menu")
            tool.click_key(30)
            tool.keys("Escape", "Right", "Menu", "shift+F10")
            tool.alive("the right button from the keyboard")

            check_focus_marks(tool)
            check_tab_chain(tool)
            tool.xdo.focus(tool.window)
            tool.keys("F1")
            shortcuts = tool.message_text("listing the keys after F1")
            for named in ("Ctrl+Y", "Ctrl+Shift+Z", "Shift+F10", "Escape"):
                if named not in shortcuts:
                    fail(f"the list of keys names no {named}: {shortcuts!r}")

            keys = saved_keys(tool, "grid.bin")
            expected = {number: str(number) for number in range(1, 85)}
            expected[13] = "13N"
            changed = {n: keys[n][0] for n in keys
                       if n != 6 and keys[n][0] != expected[n]}
            if changed:
                fail(f"labels changed by the keys of the grid: {changed}")
            if not keys[6][0].startswith("6T"):
                fail(f"key 6 is {keys[6][0]!r}, not the label typed after Return on it")
            codes = keys[6][4]
            missing = [hex(c) for c in (TAB, RIGHT, SPACE, RETURN) if c not in codes]
            if missing:
                fail(f"key 6 recorded {[hex(c) for c in codes]}, without {missing}")
            if keys[9][1:4] != (1, 2, 8) or keys[10][3] != 8:
                fail(f"Menu did not join keys 9 and 10: {keys[9][1:4]}, {keys[10][1:4]}")
            for number in range(1, 85):
                if number != 6 and keys[number][4]:
                    fail(f"key {number} recorded {keys[number][4]}")
                if number not in (9, 10) and keys[number][3] != -1:
                    fail(f"key {number} was merged into block {keys[number][3]}")
        finally:
            tool.close()
    print("tq780pro key grid from the keyboard under Xvfb: ok")


if __name__ == "__main__":
    main()
