#!/usr/bin/env python3
"""The key grid from the keyboard, on an Xvfb display with real key events (xdotool):

- Tab stops at the 84 keys once, at the key selected last; the arrow keys move the focus
  within the grid, and Space and Return click the focused key in the current mode (here,
  the label editor opens on it);
- while keystrokes are recorded, Tab, the arrows, Space and Return are recorded into the
  selected key and move nothing, though a key of the grid has the focus.

Usage: tq780pro_grid_xvfb_test.py <tq780pro>"""
import os
import sys
import tempfile

from xvfb_tool import EDIT_TOGGLE, Tool, fail, saved_keys  # noqa: E402

# Make codes of Tab, Right (after E0), Space and Return.
TAB, RIGHT, SPACE, RETURN = 0x0D, 0x74, 0x29, 0x5A


def edit_focused_key(tool, moves, opener, text):
    """Tab to the grid, the moves, then opener on the key reached and text at its end."""
    tool.keys("Tab", *moves, opener)
    tool.keys("End")
    tool.type(text)
    tool.keys("Escape")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        tool = Tool(program, tmp, TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
        try:
            tool.click_key(5)
            tool.keys("Escape")
            # From key 5 one column right and one row down: key 13.
            edit_focused_key(tool, ["Right", "Down"], "space", "N")
            # Tab comes back to key 13, the key selected last; one column left: key 6.
            edit_focused_key(tool, ["Left"], "Return", "T")
            # Key 6 has the focus and is the key recorded into.
            tool.keys("Tab")
            tool.click(*EDIT_TOGGLE)
            tool.keys("Tab", "Right", "space", "Return")
            tool.click(*EDIT_TOGGLE)
            tool.alive("the keys of the grid")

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
            for number in range(1, 85):
                if number != 6 and keys[number][4]:
                    fail(f"key {number} recorded {keys[number][4]}")
                if keys[number][3] != -1:
                    fail(f"key {number} was merged into block {keys[number][3]}")
        finally:
            tool.close()
    print("tq780pro key grid from the keyboard under Xvfb: ok")


if __name__ == "__main__":
    main()
