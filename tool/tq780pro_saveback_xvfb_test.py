#!/usr/bin/env python3
"""Files in the tool's window on an Xvfb display, with real mouse and key events (xdotool):

- Ctrl+S on a hand-written layout file keeps its comments and the text form of its keys,
  writes a changed label in its place, and asks before writing what it cannot keep (codes
  recorded with no text form): Cancel leaves the file as it was;
- closing with unsaved changes, Yes, then Cancel in the Save As dialog keeps the window;
- the Open dialog lists layout files at once; after Clear of all keys it still opens in the
  last file's folder;
- a layout file with a quote left open is refused in words, not in the parser's grammar.

Usage: tq780pro_saveback_xvfb_test.py <tq780pro>"""
import os
import sys
import tempfile

from xvfb_tool import (EDIT_TOGGLE, LOAD_BUTTON, MESSAGE_TITLE, RESET_BUTTON, Tool,  # noqa
                       fail, wait_until)

SHOP = """# The shop's till keyboard: hand-written, keep the comments.
format = "tq780-layout 1"

# Sums
[[key]]
number = 5
label = "Tax"
text = "TAX{Enter}"  # as the till reads it

[[key]]
number = 6
label = "Void"
"""
TITLE = "^TQ780 Program - {}{} \u2014 simulated keyboard$"


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def save_back(tool, path, old):
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+s")
    wait_until(f"{path} was never saved back", lambda: read(path) != old)
    return read(path)


def check_save_back(tool, path):
    tool.click_key(6)
    tool.type("Voided")
    tool.keys("Escape")
    saved = save_back(tool, path, SHOP)
    if saved != SHOP.replace('label = "Void"', 'label = "Voided"'):
        fail(f"the file saved back is not the file with the one label changed:\n{saved}")

    # A Shift tapped after the text: codes no text types.
    tool.click_key(5)
    tool.click(*EDIT_TOGGLE)
    tool.keys("Shift_L")
    tool.click(*EDIT_TOGGLE)
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+s")
    tool.answer(MESSAGE_TITLE, "Escape", "saying what the save does not keep")
    tool.alive("a save that was cancelled")
    if read(path) != saved:
        fail("a save cancelled at its question changed the file")
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+s")
    said = tool.message_text("saying what the save does not keep")  # Return: Save
    if "key 5: its new codes have no text form" not in said:
        fail(f"the question before the save does not name key 5: {said!r}")
    wait_until("the file was not saved after the question", lambda: read(path) != saved)
    again = read(path)
    for kept in ("# The shop's till keyboard", "# Sums", "# as the till reads it",
                 'label = "Voided"'):
        if kept not in again:
            fail(f"the save lost {kept!r}:\n{again}")
    if 'codes = "' not in again or "text =" in again:
        fail(f"key 5 is not written as its codes:\n{again}")


def check_closing(tool):
    tool.click_key(7)
    tool.type("Sum")
    tool.keys("Escape", "ctrl+q")
    tool.answer(MESSAGE_TITLE, "Return", "asking whether to save on closing")  # Yes
    dialog = tool.dialog("^Save As$", "no Save As dialog after Yes")
    tool.keys("Escape")
    wait_until("the Save As dialog did not close",
               lambda: dialog not in tool.xdo.visible("^Save As$"))
    # Still there with its changes: a second close asks again.
    tool.xdo.focus(tool.window)
    tool.keys("ctrl+q")
    tool.answer(MESSAGE_TITLE, "Escape", "asking again: the window closed with its changes")
    tool.alive("Cancel in the Save As dialog of a close")
    before = read(os.path.join(tool.tmp, "shop", "shop.toml"))
    save_back(tool, os.path.join(tool.tmp, "shop", "shop.toml"), before)


def check_open_dialog(tool, folder):
    # The layout file is in the list at once: the first name of the folder, picked there.
    tool.click(*LOAD_BUTTON)
    dialog = tool.dialog("^Open$", "no Open dialog")
    tool.keys("ctrl+a", "BackSpace", "shift+Tab", "Down", "Up", "Return")
    wait_until("the Open dialog did not list the layout file to pick",
               lambda: dialog not in tool.xdo.visible("^Open$"))
    tool.wait_title(TITLE.format("a\\.toml", ""), "a.toml was not opened from the list")

    # After Clear of all keys the dialog is in that folder still: a bare name opens it.
    tool.click(*RESET_BUTTON)
    tool.answer(MESSAGE_TITLE, "Return", "asking whether to clear all keys")
    tool.choose_file(LOAD_BUTTON, "Open", "shop.toml")
    tool.wait_title(TITLE.format("shop\\.toml", ""),
                    f"after Clear the Open dialog was not in {folder}")

    tool.choose_file(LOAD_BUTTON, "Open", os.path.join(folder, "open.toml"))
    said = tool.message_text("refusing a quote left open")
    if "a text in quotes is not closed" not in said or "parsing" in said:
        fail(f"a quote left open is told as {said!r}")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "shop")
        os.mkdir(folder)
        path = os.path.join(folder, "shop.toml")
        with open(path, "w", encoding="utf-8") as file:
            file.write(SHOP)
        with open(os.path.join(folder, "a.toml"), "w", encoding="utf-8") as file:
            file.write('format = "tq780-layout 1"\n')
        with open(os.path.join(folder, "open.toml"), "w", encoding="utf-8") as file:
            file.write('format = "tq780-layout 1"\n[[key]]\nnumber = 5\nlabel = "TAX\n')
        tool = Tool(program, tmp, args=[path], title=TITLE.format("shop\\.toml", ""),
                    TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
        try:
            check_save_back(tool, path)
            check_closing(tool)
            check_open_dialog(tool, folder)
            tool.alive("the files")
        finally:
            tool.close()
    print("tq780pro files saved back and opened under Xvfb: ok")


if __name__ == "__main__":
    main()
