#!/usr/bin/env python3
"""The tool's key test on an Xvfb display with real key events (xdotool): a key's codes typed
as keystrokes turn it green, a wrong string turns the key asked for red, the key code monitor
shows what arrived and the count under the options says how many keys were seen and how many
were wrong. Nothing that arrives goes into the key table.

Usage: tq780pro_keytest_xvfb_test.py <tq780pro>"""
import os
import subprocess
import sys
import tempfile

from xvfb_tool import (TEST_TOGGLE, TIMEOUT, Tool, crop, fail, key_centre,  # noqa: E402
                       saved_keys, wait_until)

# Key 1 is asked for first, then key 8 (the keys go row by row): 'a' is 1C F0 1C, 'b' 32 F0 32.
LAYOUT = """format = "tq780-layout 1"

[[key]]
number = 1
codes = "1C F0 1C"

[[key]]
number = 8
codes = "32 F0 32"

[[key]]
number = 15
codes = "21 F0 21"
"""
NORMAL, RIGHT, WRONG = "grey", "green", "red"
COUNT_LABEL = (360, 416, 145, 13)  # over the progress bar
MONITOR = (4, 320, 157, 109)


def key_colour(tool, number):
    """The background of key number's button, as its most frequent pixel reads: the style
    shades the colour it is given, so only its hue is compared."""
    x, y = key_centre(number)
    pixels = crop(tool.picture(), x - 18, y - 18, 36, 36)
    colours = [tuple(pixels[i:i + 3]) for i in range(0, len(pixels), 3)]
    r, g, b = max(set(colours), key=colours.count)
    if r > g + 40 and r > b + 40:
        return WRONG
    if g > r + 40 and g > b + 40:
        return RIGHT
    return NORMAL if max(r, g, b) - min(r, g, b) < 16 else (r, g, b)


def selected_text(tool, area):
    """The text of a control, selected with the mouse from its left to its right edge; X
    keeps it as the primary selection."""
    x, y, width, height = area
    tool.xdo("mousemove", "--window", tool.window, str(x + 1), str(y + 2), "mousedown", "1")
    tool.xdo("mousemove", "--window", tool.window, str(x + width - 2), str(y + height - 2),
             "mouseup", "1")
    return subprocess.run(["xsel", "--primary", "--output"], env=tool.env, timeout=TIMEOUT,
                          stdout=subprocess.PIPE, text=True).stdout.strip()


def wait_text(tool, area, expected, what):
    seen = [None]

    def shows():
        seen[0] = selected_text(tool, area)
        return seen[0] == expected
    wait_until(what, shows, detail=lambda: f": {seen[0]!r}, not {expected!r}")


def wait_colour(tool, number, colour, what):
    seen = [None]

    def shows():
        seen[0] = key_colour(tool, number)
        return seen[0] == colour
    wait_until(what, shows, detail=lambda: f": {seen[0]}, not {colour}")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "test.toml")
        with open(path, "w") as file:
            file.write(LAYOUT)
        tool = Tool(program, tmp, args=[path], TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"),
                    title="^TQ780 Program - test.toml \u2014 simulated keyboard$")
        try:
            tool.click(*TEST_TOGGLE)
            wait_text(tool, COUNT_LABEL, "Keys seen: 0   wrong: 0", "the count never showed")

            # 'x' sends 22 F0 22, not key 1's codes: red once nothing more comes.
            tool.type("x")
            wait_colour(tool, 1, WRONG, "key 1 never turned red")
            # Key 8's codes: green as soon as they are whole.
            tool.type("b")
            wait_colour(tool, 8, RIGHT, "key 8 never turned green")
            if key_colour(tool, 15) != NORMAL:
                fail("key 15, not pressed, changed its colour")
            wait_text(tool, COUNT_LABEL, "Keys seen: 2   wrong: 1",
                      "the count does not show both keys")
            wait_text(tool, MONITOR, "22 F0 22 32 F0 32",
                      "the monitor does not show what arrived")

            # The test ends with its toggle: every key grey again, the table as it was.
            tool.click(*TEST_TOGGLE)
            wait_colour(tool, 1, NORMAL, "key 1 stayed red after the test")
            keys = saved_keys(tool, "after.bin")
            if (keys[1][4], keys[8][4]) != ([0x1C, 0xF0, 0x1C], [0x32, 0xF0, 0x32]):
                fail(f"the test changed the codes: key 1 {keys[1][4]}, key 8 {keys[8][4]}")
            tool.alive("the key test")
        finally:
            tool.close()
    print("key test: green, red, monitor and count under Xvfb")


if __name__ == "__main__":
    main()
