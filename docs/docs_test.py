"""Runs the examples of the user guides and man pages against the built programs.

A fenced block right after a line `<!-- run -->` (in a man page source `; run`) is run: each
line `$ COMMAND` is given to sh in one fresh folder for the whole block, on the simulated
keyboard, and the lines after it, up to the next command, are what it prints (standard output
and standard error together). A line `...` there stands for any number of lines, and `...`
within a line for any text; a last line
`[status N]` is the exit status, 0 when there is none. The shipped examples are found where
the package puts them (/usr/share/doc/tq780/examples/).

A block that names one of the programs but cannot run here (a real keyboard, root, a
service) is marked `<!-- shown: why -->` (`; shown: why`); a block naming a program without
either mark, or an indented one in a guide, fails the test, so no example escapes it.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAMS = ("tq780", "tq780-sim", "tq780-02", "tq780pro", "tq780x-regsvr")
COMMAND = re.compile(r"^\s*(\$ )?(sudo )?([A-Za-z_][A-Za-z0-9_]*=\S* )*(%s)( |$)" %
                     "|".join(re.escape(p) for p in sorted(PROGRAMS, key=len, reverse=True)))
INSTALLED_EXAMPLES = "/usr/share/doc/tq780/examples/"
MARK = {".md": re.compile(r"^<!-- (run|shown: .+) -->$"), ".scd": re.compile(r"^; (run|shown: .+)$")}


class Block:
    def __init__(self, path, line, mark, lines):
        self.path, self.line, self.mark, self.lines = path, line, mark, lines

    def where(self):
        return "%s:%d" % (os.path.relpath(self.path, ARGS.source), self.line)


def blocks(path):
    """The fenced blocks of a file with the mark on the line before each (or None), and the
    first lines of indented blocks that name a program."""
    ext = os.path.splitext(path)[1]
    with open(path, encoding="utf-8") as f:
        text = f.read().split("\n")
    found, indented = [], []
    i = 0
    while i < len(text):
        if MARK[ext].match(text[i]) and not (i + 1 < len(text) and text[i + 1].startswith("```")):
            # A mark that no fence follows would let its example go unrun.
            indented.append("%s:%d (a mark without its block)" % (os.path.relpath(path, ARGS.source), i + 1))
        if text[i].startswith("```"):
            start = i
            i += 1
            while i < len(text) and not text[i].startswith("```"):
                i += 1
            m = MARK[ext].match(text[start - 1]) if start > 0 else None
            found.append(Block(path, start + 1, m.group(1) if m else None, text[start + 1:i]))
        elif ext == ".md" and text[i].startswith("    ") and i > 0 and text[i - 1].strip() == "":
            # An indented block: every line of it, up to the next line that is not indented.
            start = i
            while i < len(text) and (text[i].startswith("    ") or text[i].strip() == ""):
                if COMMAND.match(text[i]):
                    indented.append("%s:%d" % (os.path.relpath(path, ARGS.source), start + 1))
                    break
                i += 1
        i += 1
    return found, indented


def guide_files():
    s = ARGS.source
    return sorted(glob.glob(os.path.join(s, "docs", "*.md")) + glob.glob(os.path.join(s, "data", "*.md")) +
                  [os.path.join(s, "README.md")] + glob.glob(os.path.join(s, "packaging", "man", "*.scd")))


def steps(block):
    """(command, expected lines, status) of each command of a block."""
    out = []
    for line in block.lines:
        if line.startswith("$ "):
            out.append([line[2:], [], 0])
        elif not out:
            raise AssertionError("%s: output before the first command" % block.where())
        elif re.fullmatch(r"\[status \d+\]", line):
            out[-1][2] = int(line[8:-1])
        else:
            out[-1][1].append(line)
    return out


def matches(want, got):
    """`want` with `...` lines standing for any number of lines, against `got`."""
    if not want:
        return not got
    if want[0] == "...":
        return any(matches(want[1:], got[k:]) for k in range(len(got) + 1))
    return bool(got) and same_line(want[0], got[0]) and matches(want[1:], got[1:])


def same_line(want, got):
    """Equal, where `...` inside a line stands for any text (a time, a process id)."""
    pattern = ".*".join(re.escape(part) for part in want.split("..."))
    return re.fullmatch(pattern, got) is not None


class Examples(unittest.TestCase):
    def environment(self, folder):
        bin_dir = os.path.join(folder, ".bin")
        os.mkdir(bin_dir)
        # The programs by their plain names, as installed; the build tree's own data beside them.
        for p in PROGRAMS:
            os.symlink(os.path.join(ARGS.bin, p), os.path.join(bin_dir, p))
        env = {"PATH": bin_dir + ":/usr/bin:/bin", "HOME": folder, "LANG": "C.UTF-8",
               "XDG_CONFIG_HOME": os.path.join(folder, ".config"),
               "XDG_STATE_HOME": os.path.join(folder, ".state"),
               "XDG_DATA_HOME": os.path.join(folder, ".data"),
               "XDG_RUNTIME_DIR": folder, "TQ780_ETC": os.path.join(folder, ".etc"),
               "QT_QPA_PLATFORM": "offscreen",
               # A git identity, as a user who keeps layouts in git has one.
               "GIT_AUTHOR_NAME": "Ann", "GIT_AUTHOR_EMAIL": "ann@example.com",
               "GIT_COMMITTER_NAME": "Ann", "GIT_COMMITTER_EMAIL": "ann@example.com",
               "GIT_CONFIG_NOSYSTEM": "1"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def test_every_block_naming_a_program_is_marked(self):
        unmarked, indented = [], []
        for path in guide_files():
            found, loose = blocks(path)
            indented += loose
            unmarked += [b.where() for b in found
                         if b.mark is None and any(COMMAND.match(l) for l in b.lines)]
        self.assertEqual(unmarked, [], "blocks naming a program without <!-- run --> or <!-- shown: -->")
        self.assertEqual(indented, [], "indented examples (fence and mark them) or stray marks")

    def test_the_user_guides_send_no_one_to_the_source_tree(self):
        # They are installed: a user of the package has no build folder, Makefile or scripts.
        lines = []
        for path in guide_files():
            if os.path.basename(path) == "README.md" and os.path.dirname(path) == ARGS.source:
                continue  # the source tree's own front page
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    if re.search(r"build/(bin|lib)|`make [a-z]|scripts/|_test\.(cc|py)|\bctest\b", line):
                        lines.append("%s:%d" % (os.path.relpath(path, ARGS.source), n))
        self.assertEqual(lines, [])

    def test_the_user_guides_link_only_to_what_is_installed_with_them(self):
        # docs/*.md and data/*.md are installed side by side; docs/dev/ and the tree are not.
        broken = []
        for path in glob.glob(os.path.join(ARGS.source, "docs", "*.md")) + \
                glob.glob(os.path.join(ARGS.source, "data", "*.md")):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", text):
                where = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if "/dev/" in where or not os.path.isfile(where):
                    broken.append("%s: %s" % (os.path.relpath(path, ARGS.source), target))
        self.assertEqual(broken, [])

    def test_the_examples_do_what_the_docs_say(self):
        runs = [b for path in guide_files() for b in blocks(path)[0] if b.mark == "run"]
        self.assertGreater(len(runs), 0)
        examples = os.path.join(ARGS.source, "examples") + "/"
        for block in runs:
            with self.subTest(block=block.where()):
                folder = tempfile.mkdtemp(prefix="tq780-docs-")
                self.addCleanup(shutil.rmtree, folder, True)
                env = self.environment(folder)
                commands = steps(block)
                self.assertTrue(commands, block.where() + ": a block to run holds no command")
                for command, want, status in commands:
                    done = subprocess.run(["sh", "-c", command.replace(INSTALLED_EXAMPLES, examples)],
                                          cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                          text=True, timeout=60)
                    got = done.stdout.rstrip("\n").split("\n") if done.stdout else []
                    self.assertEqual(done.returncode, status, "%s: $ %s\n%s" % (block.where(), command, done.stdout))
                    self.assertTrue(matches(want, got), "%s: $ %s\nwanted:\n%s\ngot:\n%s" %
                                    (block.where(), command, "\n".join(want), done.stdout))


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True, help="the folder of the built programs")
    p.add_argument("--source", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.bin, ARGS.source = os.path.abspath(ARGS.bin), os.path.abspath(ARGS.source)
    unittest.main(argv=[sys.argv[0]] + rest)
