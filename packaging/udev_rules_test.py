"""Checks the syntax of a udev rules file: with `udevadm verify` where udevadm has it, and
always with a parse of its own: each rule is comma-separated KEY op "value" pairs, match keys
take == or !=, assignment keys =, += or :=, and every value is quoted.

Usage: udev_rules_test.py <rules file>"""
import re
import subprocess
import sys

MATCH = {"ACTION", "SUBSYSTEM", "SUBSYSTEMS", "KERNEL", "KERNELS", "DRIVER", "DRIVERS",
         "DEVPATH", "ENV", "ATTR", "ATTRS", "TAG", "TAGS", "TEST", "PROGRAM", "RESULT", "NAME",
         "SYMLINK", "CONST", "SYSCTL"}
ASSIGN = {"GROUP", "MODE", "OWNER", "RUN", "SYMLINK", "ENV", "TAG", "ATTR", "NAME", "LABEL",
          "GOTO", "IMPORT", "OPTIONS", "SECLABEL", "SYSCTL"}
PAIR = re.compile(r'\s*([A-Z_]+)(\{[^}]+\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)"\s*(,|$)')


def parse(text):
    """The list of rules (each a list of (key, op, value)); raises ValueError with the line."""
    rules = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        pos, pairs = 0, []
        while pos < len(line):
            m = PAIR.match(line, pos)
            if not m or (m.group(5) == "," and m.end() == len(line)):
                raise ValueError(f"line {number}: cannot read {line[pos:]!r}")
            key, attr, op, value, _ = m.groups()
            if op in ("==", "!=") and key not in MATCH:
                raise ValueError(f"line {number}: {key} cannot be matched")
            if op not in ("==", "!=") and key not in ASSIGN:
                raise ValueError(f"line {number}: {key} cannot be assigned")
            pairs.append((key + (attr or ""), op, value))
            pos = m.end()
        rules.append(pairs)
    return rules


def main():
    path = sys.argv[1]
    with open(path) as f:
        rules = parse(f.read())
    # The two grants the suite needs: the ports' drvctl and the raw device nodes.
    # Each only for the PC's keyboard port: never the mouse's or another serio port's.
    keyboard = ("ATTRS{description}", "==", "i8042 KBD port")
    drvctl = [r for r in rules if any(k == "RUN" and "chgrp tq780" in v and "drvctl" in v
                                      for k, _, v in r)]
    if not drvctl:
        sys.exit("no rule gives drvctl to the group tq780")
    nodes = [r for r in rules
             if ("KERNEL", "==", "serio_raw[0-9]*") in r and ("GROUP", "=", "tq780") in r]
    if not nodes:
        sys.exit("no rule gives /dev/serio_raw* to the group tq780")
    for r in drvctl + nodes:
        if keyboard not in r:
            sys.exit(f"a grant to the group tq780 is not limited to the keyboard port: {r}")
    granting = [r for r in rules if any(k in ("GROUP", "RUN") and "tq780" in v for k, _, v in r)]
    if len(granting) != len(drvctl + nodes):
        sys.exit("a rule grants the group tq780 something else")
    try:
        help_text = subprocess.run(["udevadm", "--help"], capture_output=True, text=True).stdout
    except OSError:
        help_text = ""
    if re.search(r"^\s+verify\b", help_text, re.M):
        subprocess.run(["udevadm", "verify", path], check=True)
    print(f"{path}: {len(rules)} rules")


if __name__ == "__main__":
    main()
