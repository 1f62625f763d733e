"""The shells complete tq780's commands, options and choices from the written completions.

    completion_test.py DIR      (DIR holds tq780.bash, _tq780 and tq780.fish)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DIR = None

# The working folder's files; every case's offers are compared on these and the words below.
FILES = ["layout.toml", "shop.KEY", "old.key", "table.bin", "notes.txt", "sheet.pdf"]
FOLDER = "layouts"
WORDS = {"sim", "serio:serio0", "serio:serio1", "--help", "--repeat", "-h"}

# What is typed (the last word unfinished) and exactly what of FILES, FOLDER and WORDS must be
# offered.
CASES = [
    ("tq780 pro", {"program"}),
    ("tq780 program --re", {"--repeat"}),
    ("tq780 --link sim ty", {"type"}),
    ("tq780 type ", {"us", "german", "french", "spanish"}),
    ("tq780 set ", {"buzzer", "msr-sentinels", "msr-cr", "delay"}),
    ("tq780 set buzzer ", {"on", "off"}),
    ("tq780 --json set buzzer o", {"on", "off"}),
    ("tq780 program lay", {"layout.toml", "layouts"}),
    # Layout files by their extensions (in any case), and folders to look into.
    ("tq780 program ", {"layout.toml", "shop.KEY", "old.key", "table.bin", "layouts"}),
    ("tq780 show ", {"layout.toml", "shop.KEY", "old.key", "table.bin", "layouts"}),
    ("tq780 legends ", {"layout.toml", "table.bin", "layouts"}),
    ("tq780 convert shop.KEY ", {"layout.toml", "shop.KEY", "old.key", "table.bin", "layouts"}),
    ("tq780 legends shop.toml -o ", {"sheet.pdf", "layouts"}),
    ("tq780 legends --paper ", {"a4", "letter"}),
    ("tq780 legends --codepage ", {"cp1252", "cp950", "cp936"}),
    ("tq780 show --codepage c", {"cp1252", "cp950", "cp936"}),
    ("tq780 program --keys ", set()),  # a list of keys: no file
    ("tq780 --data ", {"layouts"}),
    ("tq780 program --log ", set(FILES) | {"layouts"}),
    # Each option once: --help of the subcommand and the global one, --repeat once given.
    ("tq780 program --", {"--help", "--repeat"}),
    ("tq780 program --repeat --", {"--help"}),
    ("tq780 program --help --", {"--repeat"}),
    ("tq780 --li", {"--link"}),
    ("tq780 program --keys 1-3 --lo", {"--log"}),
    ("tq780 di", {"diff"}),
    ("tq780 program --only", {"--only-changed"}),
    ("tq780 --link ", {"sim", "serio:serio0", "serio:serio1"}),  # the ports of TQ780_SYSFS
    ("tq780 --link se", {"serio:serio0", "serio:serio1"}),
]


def bash_offers(line):
    words = line.split(" ")
    script = (f"source {DIR}/tq780.bash\n"
              "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _tq780\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    r = subprocess.run(["bash", "-c", script, "bash"] + words, capture_output=True, text=True,
                       cwd=WORK, env=ENV, check=True)
    return set(r.stdout.split())


def fish_offers(line):
    r = subprocess.run(["fish", "--no-config", "-c",
                        f"source {DIR}/tq780.fish; complete -C {quote(line)}"],
                       capture_output=True, text=True, cwd=WORK, env=ENV, check=True)
    return {l.split("\t")[0] for l in r.stdout.splitlines()}


# zsh's completion builtins, standing in for the completion system: what would be offered is
# printed, one word a line, and files are offered as the folder's names.
ZSH_STUBS = r"""
compadd() {
  local -a out
  while (( $# )); do
    case $1 in
      --) shift; out+=("$@"); break ;;
      -a) out+=("${(@P)2}"); shift 2 ;;
      -*) shift ;;
      *) out+=("$1"); shift ;;
    esac
  done
  print -l -- $out
}
# _files: -g PATTERN (with folders), -/ folders only.
_files() {
  setopt localoptions extendedglob nullglob
  local pat='*' only=0
  while (( $# )); do
    case $1 in
      -g) pat=$2; shift 2 ;;
      -/) only=1; shift ;;
      *) shift ;;
    esac
  done
  if (( only )); then print -l -- *(/); else print -l -- ${~pat} *(/); fi
}
"""


def zsh_offers(line):
    words = line.split(" ")
    script = ZSH_STUBS + "words=(\"$@\"); CURRENT=$#; source %s/_tq780\n" % DIR
    r = subprocess.run(["zsh", "-f", "-c", script, "zsh"] + words, capture_output=True,
                       text=True, cwd=WORK, env=ENV, check=True)
    return {w for w in r.stdout.split() if w.startswith(words[-1])}


def quote(text):
    return "'" + text.replace("'", "\\'") + "'"


class Completion(unittest.TestCase):
    def check(self, offers):
        for line, want in CASES:
            with self.subTest(line):
                got = {w.rstrip("/") for w in offers(line)}
                self.assertEqual(got & (want | set(FILES) | {FOLDER} | WORDS), want)
                if line.endswith("-"):
                    self.assertEqual(len(offers(line)), len(got), "an option twice")

    def test_bash(self):
        self.check(bash_offers)
        # Only tq780's own words: no global option twice, no subcommand's option at the top.
        self.assertEqual(sorted(bash_offers("tq780 --")),
                         sorted(["--help", "--version", "--link", "--data", "--json", "--quiet"]))

    @unittest.skipUnless(shutil.which("fish"), "fish is not installed")
    def test_fish(self):
        self.check(fish_offers)

    @unittest.skipUnless(shutil.which("zsh"), "zsh is not installed")
    def test_zsh(self):
        with open(os.path.join(DIR, "_tq780")) as f:
            self.assertEqual(f.readline().strip(), "#compdef tq780")
        self.check(zsh_offers)
        self.assertEqual(sorted(zsh_offers("tq780 --")),
                         sorted(["--help", "--version", "--link", "--data", "--json", "--quiet"]))


if __name__ == "__main__":
    DIR = os.path.abspath(sys.argv.pop(1))
    WORK = tempfile.mkdtemp(prefix="tq780-completion-")
    for name in FILES:
        open(os.path.join(WORK, name), "w").close()
    os.mkdir(os.path.join(WORK, FOLDER))
    # The ports --link offers, in a sysfs of the test's own (outside the working folder).
    SYSFS = tempfile.mkdtemp(prefix="tq780-sysfs-")
    for port in ("serio0", "serio1"):
        os.makedirs(os.path.join(SYSFS, "bus/serio/devices", port))
    ENV = dict(os.environ, TQ780_SYSFS=SYSFS)
    try:
        unittest.main()
    finally:
        shutil.rmtree(WORK)
        shutil.rmtree(SYSFS)
