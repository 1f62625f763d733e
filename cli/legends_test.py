#!/usr/bin/env python3
"""tq780 legends end to end: a layout file with a 2 x 2 key, a long label, an ampersand and a
Chinese label printed to PDF without a display, read back with poppler-utils; the options,
the exit statuses and --json.

Also: the other commands load no Qt; a renderer module that cannot be loaded is a clear
failure; a long label prints as its cut does.

Usage: legends_test.py <tq780> <its legends module>"""
import json
import os
import re
import shutil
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


def pdf_words_and_boxes(pdf):
    """What pdftotext reads, each word with its box; the footer's date left out, so that two
    runs compare equal whenever they ran."""
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], stdout=subprocess.PIPE, text=True,
                           check=True).stdout
    return re.findall(r"<word ([^>]*)>([^<]*)</word>", re.sub(r"\d{4}-\d\d-\d\d", "DATE", boxes))


def check_loads_qt_only_for_legends(tool, tmp, env):
    """What the loader maps for each command (LD_DEBUG): Qt only for legends, in its module."""
    def loaded(*args):
        done = subprocess.run([tool, *args], env=dict(env, LD_DEBUG="files"), cwd=tmp,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=60)
        return done.returncode, set(
            re.findall(r"file=(\S+) \[\d+\];  (?:needed|dynamically loaded) by", done.stderr))

    for args in (["--version"], ["--help"], ["show", "shop.toml"],
                 ["convert", "shop.toml", "copy.toml"]):
        status, files = loaded(*args)
        qt = sorted(f for f in files if "Qt" in f or f.endswith("legends.so"))
        check(status == 0 and files and not qt, f"{args}: status {status}, loaded {qt}")
    status, files = loaded("legends", "shop.toml", "-o", "loaded.pdf")
    check(status == 0 and any(f.endswith("/tq780/legends.so") for f in files)
          and any("libQt6Gui" in f for f in files),
          f"legends did not load its module and Qt: {status} {sorted(files)}")


def check_module_that_cannot_be_loaded(tool, module, tmp, env):
    """The program copied into a tree of its own whose renderer is missing, not a library, or
    a library without the entry: status 3 naming the module, no PDF, the same in JSON."""
    tree = os.path.join(tmp, "tree")
    lib = os.path.join(tree, os.path.relpath(os.path.dirname(os.path.dirname(module)),
                                             os.path.dirname(os.path.dirname(tool))))
    os.makedirs(os.path.join(tree, "bin"))
    os.makedirs(os.path.join(lib, "tq780"))
    shutil.copy(tool, os.path.join(tree, "bin", "tq780"))
    # The program's own libraries where its run path looks.
    real_libs = os.path.join(os.path.dirname(os.path.dirname(tool)), "lib")
    os.makedirs(os.path.join(tree, "lib"), exist_ok=True)
    for name in os.listdir(real_libs):
        if ".so" in name and not os.path.exists(os.path.join(tree, "lib", name)):
            os.symlink(os.path.join(real_libs, name), os.path.join(tree, "lib", name))
    placed = os.path.join(lib, "tq780", "legends.so")
    driver = os.path.join(real_libs, "liblnkdrv.so.1")
    for how, make, said in (
            ("missing", None, "is not installed: it comes with the programming tool"),
            ("empty", lambda: open(placed, "wb").close(), "file too short"),
            ("no entry", lambda: shutil.copy(driver, placed), "has no tq780_legends_make_v1"),
    ):
        if os.path.lexists(placed):
            os.remove(placed)
        if make:
            make()
        for json_mode in (False, True):
            args = (["--json"] if json_mode else []) + ["legends", "shop.toml", "-o", "none.pdf"]
            done = subprocess.run([os.path.join(tree, "bin", "tq780"), *args], env=env, cwd=tmp,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  timeout=60)
            want = f"the legends renderer {os.path.realpath(placed)} "
            if json_mode:
                result = json.loads(done.stdout) if done.stdout else {}
                ok = (done.returncode == 3 and result.get("status") == 3
                      and result.get("result") == "failed"
                      and result.get("message", "").startswith(want)
                      and said in result.get("message", ""))
            else:
                ok = (done.returncode == 3 and done.stderr.startswith("tq780: " + want)
                      and said in done.stderr and done.stdout == "")
            check(ok, f"module {how} (json {json_mode}): status {done.returncode}, "
                      f"{done.stdout!r} {done.stderr!r}")
        check(not os.path.exists(os.path.join(tmp, "none.pdf")), f"module {how}: a PDF written")


def check_long_labels_print_as_their_cut(tool, tmp, env):
    """10 KB labels, one its code page holds and one it cannot, print as the same layout with
    the labels cut as a key table holds them."""
    long_latin = ("Subtotal " * 1200)[:10240]
    long_mixed = ("Caf\u00e9 \u5c0f\u8a08 " * 1000)[:10000]
    cut_latin = long_latin[:21]
    cut_mixed = long_mixed[:21]
    layouts = {}
    for name, latin, mixed in (("long", long_latin, long_mixed), ("cut", cut_latin, cut_mixed)):
        folder = os.path.join(tmp, name)
        os.makedirs(folder)
        with open(os.path.join(folder, "labels.toml"), "w", encoding="utf-8") as f:
            f.write('format = "tq780-layout 1"\ncodepage = "cp1252"\n'
                    f'[[key]]\nnumber = 1\nlabel = "{latin}"\n'
                    f'[[key]]\nnumber = 9\nlabel = "{mixed}"\nblock = "2x2"\n')
        done = subprocess.run([tool, "legends", "labels.toml", "-o", "labels.pdf"], env=env,
                              cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=120)
        check(done.returncode == 0, f"{name} labels: status {done.returncode}: {done.stderr}")
        layouts[name] = (done, pdf_words_and_boxes(os.path.join(folder, "labels.pdf")))
    (long_done, long_pdf), (cut_done, cut_pdf) = layouts["long"], layouts["cut"]
    check(long_pdf == cut_pdf and any(w == "Subtotal" for _, w in cut_pdf),
          "long labels printed otherwise than their cut")
    check(f'tq780: warning: key 1: the label is cut to "{cut_latin}", what a key table holds '
          '(21 bytes in cp1252)\n' in long_done.stderr, long_done.stderr[:300])
    check(f'tq780: warning: key 9: the label is cut to "{cut_mixed}", the most a key table '
          'holds (21 characters; cp1252 cannot hold the label)\n' in long_done.stderr,
          long_done.stderr[:300])
    check(long_done.stdout == cut_done.stdout, f"{long_done.stdout!r} {cut_done.stdout!r}")


def main():
    tool = os.path.abspath(sys.argv[1])
    module = os.path.abspath(sys.argv[2])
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

        check_loads_qt_only_for_legends(tool, tmp, env)
        check_module_that_cannot_be_loaded(tool, module, tmp, env)
        check_long_labels_print_as_their_cut(tool, tmp, env)
    if failures:
        sys.exit(1)
    print("tq780 legends: ok")


if __name__ == "__main__":
    main()
