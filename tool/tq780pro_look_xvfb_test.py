#!/usr/bin/env python3
"""How the tool's window shows what it holds, on an Xvfb display with real mouse and key
events (xdotool):

- a label too long for its key is made smaller to fit, at 96 and at 192 dpi: its text stays
  inside the key's contents (where the key's focus mark is drawn), never cut at its edge;
- the monitor shows a key of 60 codes from its first code;
- in Chinese the caption after a load and after Clear of all keys is Chinese.

Usage: tq780pro_look_xvfb_test.py <tq780pro>"""
import os
import re
import subprocess
import sys
import tempfile

from xvfb_tool import (KEY_UNIT, RESET_BUTTON, TIMEOUT, Tool, crop, fail, key_centre,  # noqa
                       wait_until)

LONG_LABEL = "Subtotal Void Item Now"
MONITOR_FIRST_WORD = (4 + 14, 320 + 10)  # the monitor's first code, in window pixels


def dark(pixel):
    return all(channel < 80 for channel in pixel)


def check_long_label(program, tmp, dpi):
    # At 192 dpi Qt draws the window twice as large; key 1's centre is still inside key 1.
    tool = Tool(program, tmp, dpi=dpi, size="1600x1200x24",
                TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
    try:
        tool.click_key(1)
        tool.type(LONG_LABEL)
        tool.keys("Escape")  # the focus mark on key 1 shows its contents
        tool.xdo("mousemove", "0", "0")
        marked = tool.settled_picture()
        tool.keys("Down")
        plain = tool.settled_picture()
        scale = plain[0] / 514
        unit = round(KEY_UNIT * scale)
        left, top = round(5 * scale), round(5 * scale)
        with_mark = crop(marked, left, top, unit, unit)
        without = crop(plain, left, top, unit, unit)
        pixels = [(i % unit, i // unit) for i in range(unit * unit)]
        at = {(x, y): without[(y * unit + x) * 3:(y * unit + x) * 3 + 3] for x, y in pixels}
        mark = [p for p in pixels
                if with_mark[(p[1] * unit + p[0]) * 3:(p[1] * unit + p[0]) * 3 + 3] != at[p]]
        text = [p for p in pixels if dark(at[p])]
        if not mark or not text:
            fail(f"at {dpi} dpi: no focus mark ({len(mark)}) or no text ({len(text)}) on key 1")
        inner_left = min(x for x, _ in mark)
        inner_right = max(x for x, _ in mark)
        ink_left = min(x for x, _ in text)
        ink_right = max(x for x, _ in text)
        if ink_left <= inner_left or ink_right >= inner_right:
            fail(f"at {dpi} dpi the label is cut at the key's edge: its text spans columns "
                 f"{ink_left}..{ink_right}, the key's contents {inner_left}..{inner_right}")
    finally:
        tool.close()


def check_monitor(program, tmp):
    path = os.path.join(tmp, "sixty.toml")
    codes = " ".join(["05", "F0", "05"] + ["1C", "F0", "1C"] * 19)
    with open(path, "w", encoding="utf-8") as file:
        file.write(f'format = "tq780-layout 1"\n[[key]]\nnumber = 1\ncodes = "{codes}"\n')
    tool = Tool(program, tmp, args=[path], title="^TQ780 Program - sixty\\.toml",
                TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
    try:
        tool.click_key(1)
        tool.xdo("mousemove", "--window", tool.window, *map(str, MONITOR_FIRST_WORD),
                 "click", "--repeat", "2", "1")

        def first_word():
            return subprocess.run(["xsel", "--primary", "--output"], env=tool.env,
                                  timeout=TIMEOUT, stdout=subprocess.PIPE,
                                  text=True).stdout.strip()
        word = wait_until("nothing in the monitor could be selected", first_word)
        if word != "05":
            fail(f"the monitor's first line begins with {word!r}, not the key's first code 05")
    finally:
        tool.close()


def check_chinese_caption(program, tmp):
    path = os.path.join(tmp, "shop.toml")
    with open(path, "w", encoding="utf-8") as file:
        file.write('format = "tq780-layout 1"\n')
    title = "^TQ780 程式化工具"
    tool = Tool(program, tmp, args=[path], title=title + " - shop\\.toml", LANGUAGE="zh_TW",
                TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"))
    try:
        tool.click(*RESET_BUTTON)
        tool.answer(title + "$", "Return", "asking whether to clear all keys")
        tool.wait_title(title + " \u2014 ", "the caption after Clear of all keys is not Chinese")
        if re.search("Program", tool.title()):
            fail(f"the caption is {tool.title()!r}")
    finally:
        tool.close()


def main():
    program = os.path.abspath(sys.argv[1])
    for dpi in (96, 192):
        with tempfile.TemporaryDirectory() as tmp:
            check_long_label(program, tmp, dpi)
    with tempfile.TemporaryDirectory() as tmp:
        check_monitor(program, tmp)
    with tempfile.TemporaryDirectory() as tmp:
        check_chinese_caption(program, tmp)
    print("tq780pro's look under Xvfb: ok")


if __name__ == "__main__":
    main()
