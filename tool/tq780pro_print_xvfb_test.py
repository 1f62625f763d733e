#!/usr/bin/env python3
"""Ctrl+P in the real programming tool on an Xvfb display, driven by xdotool: the label of a
2 x 2 key and of a key with an ampersand are typed, Ctrl+P shows the print preview, Ctrl+P
again the print dialog, and Enter prints to its PDF file. The file is read back with
poppler's tools: the labels, the page, the fonts and the size of the squares in points.

Usage: tq780pro_print_xvfb_test.py <tq780pro>"""
import html as html_text
import os
import re
import subprocess
import sys
import tempfile

from xvfb_tool import (TIMEOUT, Xdo, fail, key_centre, start_xvfb, stop, tool_env,  # noqa: E402
                       wait_until, wait_window)

POINTS_PER_MM = 72 / 25.4


def squares(pdf):
    """The stroked rectangles of the first page, in points: (x0, y0, x1, y1)."""
    svg = subprocess.run(["pdftocairo", "-svg", "-f", "1", "-l", "1", pdf, "-"], check=True,
                         stdout=subprocess.PIPE, text=True, timeout=TIMEOUT).stdout
    found = []
    number = r"([-\d.]+)"
    pattern = re.compile(r'<path style="fill:none;[^"]*" d="M {0} {0} L {0} {0} L {0} {0} L {0} {0} Z'
                         r'[^"]*" transform="matrix\({0},0,0,{0},{0},{0}\)"'.format(number))
    for m in pattern.finditer(svg):
        v = [float(x) for x in m.groups()]
        sx, sy, dx, dy = v[8:12]
        xs = [v[i] * sx + dx for i in (0, 2, 4, 6)]
        ys = [v[i] * sy + dy for i in (1, 3, 5, 7)]
        found.append((min(xs), min(ys), max(xs), max(ys)))
    return found


def words(pdf):
    html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, stdout=subprocess.PIPE,
                          text=True, timeout=TIMEOUT).stdout
    return [(html_text.unescape(m.group(5)), tuple(float(m.group(i)) for i in range(1, 5))) for m in re.finditer(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
        html)]


def square_of(word, all_words, all_squares):
    for text, (x0, y0, x1, y1) in all_words:
        if text != word:
            continue
        for square in all_squares:
            if square[0] <= x0 and x1 <= square[2] and square[1] <= y0 and y1 <= square[3]:
                return square
    fail(f"no square holds {word!r}")


def main():
    tool = os.path.abspath(sys.argv[1])
    xvfb, display = start_xvfb("1024x768x24")
    program = None
    try:
        with tempfile.TemporaryDirectory() as tmp:
            # The print dialog offers <home>/<document name>.pdf.
            env = tool_env(display, tmp, LANG="C.UTF-8", HOME=tmp, TQ780_SIM_STATE="",
                           LC_PAPER=None, PRINTER=None)
            xdotool = Xdo(env)

            def window_named(title):
                return wait_until(f"no window {title!r}", lambda: xdotool(
                    "search", "--onlyvisible", "--name", title, check=False).split())[0]

            def focus(title):
                # A window just shown may be replaced before it can take the focus.
                def focused():
                    window = window_named(title)
                    return subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env,
                                          timeout=TIMEOUT, stderr=subprocess.DEVNULL,
                                          stdout=subprocess.DEVNULL).returncode == 0
                wait_until(f"the window {title!r} never took the focus", focused)

            program = subprocess.Popen([tool], env=env, cwd=tmp)
            window = wait_window(xdotool, program, "^TQ780 Program Kit")  # and the link it is on
            xdotool("windowfocus", "--sync", window)

            def click(number, button="1"):
                x, y = key_centre(number)
                xdotool("mousemove", "--window", window, str(x), str(y), "click", button)

            click(9)                  # selected
            click(1, button="3")      # a right press on its diagonal neighbour: 1, 2, 8, 9
            click(1)                  # the new 2 x 2 key is deselected,
            click(1)                  # then selected with its label editor open
            xdotool("type", "--delay", "40", "Total")
            click(12)
            xdotool("type", "--delay", "40", "Cash & Carry")

            xdotool("key", "ctrl+p")  # the label editor has the focus
            focus("^Print Preview")
            xdotool("key", "ctrl+p")
            focus("^Print$")
            xdotool("key", "Return")  # Print, to the file the dialog offers

            pdf = os.path.join(tmp, "TQ780-legends.pdf")

            def preview_gone():
                # A window that goes while xdotool walks the tree makes it fail with an X
                # error and print nothing: that says nothing of the preview.
                run = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                      "^Print Preview"], env=env, timeout=TIMEOUT,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                return "X Error" not in run.stderr and not run.stdout.split()

            def printed():
                # The file is there from the first page on; the trailer comes last.
                try:
                    with open(pdf, "rb") as f:
                        return f.read().rstrip().endswith(b"%%EOF")
                except FileNotFoundError:
                    return False

            wait_until("the preview stayed open after printing", preview_gone)
            wait_until("nothing was printed to " + pdf, printed)

            info = subprocess.run(["pdfinfo", pdf], check=True, stdout=subprocess.PIPE,
                                  text=True, timeout=TIMEOUT).stdout
            size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
            if not size or not re.search(r"Pages:\s+1\n", info):
                fail("not one page:\n" + info)
            width, height = float(size.group(1)), float(size.group(2))
            if width <= height:
                fail(f"the whole keyboard is printed across the page, not on {width} x {height}")

            all_words, all_squares = words(pdf), squares(pdf)
            texts = [text for text, _ in all_words]
            for expected in ("Total", "Cash", "&", "Carry", "84", "TQ780"):
                if expected not in texts:
                    fail(f"{expected!r} is not printed: {texts}")
            if any("&&" in text for text in texts):
                fail("a doubled ampersand is printed")
            # The label of key 12 wraps in its own square; the keys under the 2 x 2 one
            # print nothing.
            if not (square_of("Cash", all_words, all_squares)
                    == square_of("&", all_words, all_squares)
                    == square_of("Carry", all_words, all_squares)):
                fail("the label of key 12 is spread over several squares")
            for covered in ("2", "8", "9"):
                if covered in texts:
                    fail(f"key {covered}, under the 2 x 2 key, is printed")

            fonts = subprocess.run(["pdffonts", pdf], check=True, stdout=subprocess.PIPE,
                                   text=True, timeout=TIMEOUT).stdout.splitlines()[2:]
            if not fonts or any(not re.search(r" yes +(yes|no) +yes ", line) for line in fonts):
                fail("fonts not embedded:\n" + "\n".join(fonts))

            # Real size on the printer's page too: 2 x 19 mm less 1.5 mm on each side, and
            # 19 mm less 3 mm for a key of its own.
            if len(all_squares) != 81:
                fail(f"{len(all_squares)} squares, not 81")
            for word, side in (("Total", 35), ("Cash", 16), ("84", 16)):
                x0, y0, x1, y1 = square_of(word, all_words, all_squares)
                for measured in (x1 - x0, y1 - y0):
                    if abs(measured - side * POINTS_PER_MM) > 0.1:
                        fail(f"the square of {word!r} is {x1 - x0:.2f} x {y1 - y0:.2f} pt, "
                             f"not {side} mm")
            if program.poll() is not None:
                fail(f"the tool ended with {program.returncode}")
    finally:
        if program is not None:
            stop(program, TIMEOUT)
        stop(xvfb)
    print("tq780pro printing under Xvfb: ok")


if __name__ == "__main__":
    main()
