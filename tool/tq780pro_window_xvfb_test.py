#!/usr/bin/env python3
"""The tool's window on an Xvfb display, with real key events (xdotool):

- its title carries the unsaved mark from the first change until the table is saved or
  another is loaded;
- it cannot be maximised: the size hints it sets are one fixed size, and its window manager
  hints offer no maximise.

Usage: tq780pro_window_xvfb_test.py <tq780pro>"""
import os
import re
import subprocess
import sys
import tempfile

from xvfb_tool import MESSAGE_TITLE, TIMEOUT, Tool, fail  # noqa: E402

SHOP = """format = "tq780-layout 1"

[[key]]
number = 5
label = "Shop"
"""
TITLE = "^TQ780 Program - {}{} \u2014 simulated keyboard$"
MWM_FUNC_ALL = 0x01
MWM_FUNC_MAXIMIZE = 0x10
MWM_DECOR_ALL = 0x01
MWM_DECOR_MAXIMIZE = 0x40


def unsaved_mark(tool, folder):
    shop = os.path.join(folder, "shop.toml")
    tool.wait_title(TITLE.format("shop\\.toml", ""), "a file just opened is marked unsaved")
    tool.click_key(5)
    tool.keys("End")
    tool.type("X")
    tool.wait_title(TITLE.format("shop\\.toml", "\\*"), "an edited label leaves no unsaved mark")
    tool.keys("ctrl+s")
    tool.wait_title(TITLE.format("shop\\.toml", ""), "Ctrl+S left the unsaved mark")
    if "ShopX" not in open(shop).read():
        fail("the title lost its mark but the file was not saved")

    # A change of an option is marked too; a file loaded over it (the question answered
    # No) clears the mark.
    tool.click_key(6)
    tool.type("Y")
    tool.wait_title(TITLE.format("shop\\.toml", "\\*"), "a second edit leaves no mark")
    other = os.path.join(folder, "other.toml")
    with open(other, "w") as file:
        file.write(SHOP)
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+o")
    tool.answer(MESSAGE_TITLE, "n", "of Load about unsaved changes")
    tool.dialog("^Open$", "Ctrl+O did not open the Open dialog")
    tool.keys("ctrl+a")
    tool.type(other)
    tool.keys("Return")
    tool.wait_title(TITLE.format("other\\.toml", ""), "a loaded file's title is marked unsaved")


def fixed_size(tool):
    hints = subprocess.run(["xprop", "-id", tool.window, "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS"],
                           env=tool.env, stdout=subprocess.PIPE, text=True,
                           timeout=TIMEOUT).stdout
    smallest = re.search(r"program specified minimum size: (\d+) by (\d+)", hints)
    largest = re.search(r"program specified maximum size: (\d+) by (\d+)", hints)
    if not smallest or not largest or smallest.groups() != largest.groups():
        fail(f"the window's size hints allow more than one size:\n{hints}")
    motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)", hints)
    if not motif:
        fail(f"the window sets no window manager hints of its decorations:\n{hints}")
    flags, functions, decorations = (int(n, 0) for n in motif.group(1).split(",")[:3])
    if flags & 1 and (functions & MWM_FUNC_ALL or functions & MWM_FUNC_MAXIMIZE):
        fail(f"the window offers to be maximised (functions {functions:#x})")
    if flags & 2 and (decorations & MWM_DECOR_ALL or decorations & MWM_DECOR_MAXIMIZE):
        fail(f"the window has a maximise button (decorations {decorations:#x})")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "shop")
        os.mkdir(folder)
        with open(os.path.join(folder, "shop.toml"), "w") as file:
            file.write(SHOP)
        tool = Tool(program, tmp, args=[os.path.join(folder, "shop.toml")],
                    TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"),
                    title=TITLE.format("shop\\.toml", ""))
        try:
            fixed_size(tool)
            unsaved_mark(tool, folder)
            tool.alive("the edits")
        finally:
            tool.close()
    print("tq780pro window title and size hints under Xvfb: ok")


if __name__ == "__main__":
    main()
