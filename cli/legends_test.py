#!/usr/bin/env python3
"""tq780 legends end to end: a layout file with a 2 x 2 key, a long label, an ampersand and a
Chinese label printed to PDF without a display, read back with poppler-utils; the options,
the exit statuses and --json.

Usage: legends_test.py <tq780>"""
import json
import os
import re
import subprocess
import sys
import tempfile

POINTS_PER_MM = 72 / 25.4

LAYOUT = """format = "tq780-layout 1"
codepage = "cp1252"

[[key]]
number = 9
label = "Total"
block = "2x2"

[[key]]
number = 30
label = "Amount Due with Tax"

[[key]]
number = 31
label = "Subtotal before discount"

[[key]]
number = 32
label = "WWWWWWWWWWWWWWWWWWWWW"

[[key]]
number = 33
label = "確認確認確認確認確認"

[[key]]
number = 3
label = "Cash && Carry"

[[key]]
number = 4
label = "小計"
"""

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def main():
    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        # No display, and a platform that would need one: the command must choose its own.
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=tmp, TQ780_LINK="sim")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)

        def run(*args):
            return subprocess.run([tool, *args], env=env, cwd=tmp, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, timeout=60)

        def pdf_pages(pdf):
            info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, text=True,
                                  check=True).stdout
            size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
            pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
            return pages, float(size.group(1)), float(size.group(2))

        def text(pdf):
            return subprocess.run(["pdftotext", pdf, "-"], stdout=subprocess.PIPE, text=True,
                                  check=True).stdout

        with open(os.path.join(tmp, "shop.toml"), "w") as file:
            file.write(LAYOUT)

        done = run("legends", "shop.toml", "-o", "shop.pdf")
        check(done.returncode == 0, f"legends: status {done.returncode}: {done.stderr}")
        check("81 legends on 1 page written to shop.pdf" in done.stdout, done.stdout)
        pages, width, height = pdf_pages(os.path.join(tmp, "shop.pdf"))
        check((pages, round(width), round(height)) == (1, 842, 595),
              f"A4 landscape, one page: {pages} x {width} x {height}")
        words = text(os.path.join(tmp, "shop.pdf")).split()
        for word in ("Total", "Amount", "Due", "with", "Tax", "Cash", "&", "Carry",
                     "小計", "84", "shop.toml", "Subtotal", "before", "disco"):
            check(word in words, f"{word!r} not printed")
        # Printed as a key table keeps it, as the tool prints and saves it.
        check("discount" not in words, "a label printed longer than a key table holds")
        check('tq780: warning: key 31: the label is cut to "Subtotal before disco", what a key '
              'table holds (21 bytes in cp1252)\n' in done.stderr, done.stderr)
        # Ten Chinese characters break between characters, on lines of their own, all there.
        boxes = subprocess.run(["pdftotext", "-bbox", os.path.join(tmp, "shop.pdf"), "-"],
                               stdout=subprocess.PIPE, text=True, check=True).stdout
        chinese = re.findall(r'yMin="([\d.]+)"[^>]*>([確認]+)</word>', boxes)
        check(len({y for y, _ in chinese}) >= 2 and "".join(w for _, w in chinese) == "確認" * 5,
              f"the Chinese label on one line, or not whole: {chinese}")
        # 21 W's do not fit one key at the smallest size: cut off there, and said so.
        check('tq780: warning: key 32: the label "WWWWWWWWWWWWWWWWWWWWW" does not fit its key '
              'at 5 pt, the smallest size printed: it is printed at that size and cut off\n'
              in done.stderr, done.stderr)
        check("&&" not in words and "9" not in words and "10" not in words,
              "a doubled ampersand or a covered key printed")
        fonts = subprocess.run(["pdffonts", os.path.join(tmp, "shop.pdf")],
                               stdout=subprocess.PIPE, text=True, check=True).stdout
        check(all(re.search(r" yes +(yes|no) +yes ", line) for line in fonts.splitlines()[2:]),
              "fonts not embedded:\n" + fonts)
        check("WenQuanYi" in fonts, "no Chinese face:\n" + fonts)

        # Letter, a custom size, the numbered keys left out, as JSON.
        done = run("--json", "legends", "shop.toml", "-o", "letter.pdf", "--paper", "letter")
        check(done.returncode == 0 and pdf_pages(os.path.join(tmp, "letter.pdf"))[1:] == (792, 612),
              "letter landscape")
        done = run("--json", "legends", "shop.toml", "-o", "small.pdf", "--paper", "100x150",
                   "--skip-numbered", "--pitch", "18", "--inset", "1")
        result = json.loads(done.stdout) if done.returncode == 0 else {}
        check(result.get("pieces") == 7 and result.get("pages") == 2
              and result.get("result") == "ok" and len(result.get("warnings", [])) == 2,
              f"json: {done.stdout} {done.stderr}")
        pages, width, height = pdf_pages(os.path.join(tmp, "small.pdf"))
        check((pages, round(width / POINTS_PER_MM), round(height / POINTS_PER_MM)) == (2, 100, 150),
              f"100 x 150 mm: {pages} pages of {width} x {height} pt")
        labels = {"Total", "Amount", "Due", "with", "Tax", "Cash", "&", "Carry", "Subtotal",
                  "before", "disco", "WWWWWWWWWWWWWWWWWWWWW", "小計", "shop.toml", "1/2", "2/2"}
        extra = [w for w in text(os.path.join(tmp, "small.pdf")).split()
                 if w not in labels and not re.fullmatch(r"\d{4}-\d\d-\d\d|[確認]+", w)]
        check(not extra, f"printed with --skip-numbered: {extra}")

        # Exit statuses: usage 2, files 3; nothing is written on a failure.
        with open(os.path.join(tmp, "TQ780.KEY"), "wb") as file:
            file.write(bytes(5460))
        for args, status, said in (
                (["--paper", "a5"], 2, "--paper"),
                (["--pitch", "0"], 2, "--pitch"),
                (["--inset", "-1"], 2, "--inset"),
                (["--inset", "9.5"], 2, "inset"),
                (["--pitch", "150"], 2, "too small"),
                (["--codepage", "cp437"], 2, "--codepage"),
        ):
            done = run("legends", "shop.toml", "-o", "bad.pdf", *args)
            check(done.returncode == status and said in done.stderr,
                  f"{args}: status {done.returncode}, {done.stderr!r}")
        for layout, output, said in (("none.toml", "bad.pdf", "none.toml"),
                                     ("TQ780.KEY", "bad.pdf", "no labels"),
                                     ("shop.toml", "no/such/bad.pdf", "no/such/bad.pdf")):
            done = run("legends", layout, "-o", output)
            check(done.returncode == 3 and said in done.stderr,
                  f"{layout} -o {output}: status {done.returncode}, {done.stderr!r}")
        check(not os.path.exists(os.path.join(tmp, "bad.pdf")), "a failed run wrote its file")

        # The other commands need no display either.
        done = run("show", "shop.toml")
        check(done.returncode == 0 and "Total" in done.stdout, f"show: {done.stderr}")
    if failures:
        sys.exit(1)
    print("tq780 legends: ok")


if __name__ == "__main__":
    main()
