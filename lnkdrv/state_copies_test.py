#!/usr/bin/env python3
"""The port driver keeps no second copy of a program's state, and reaches the program's.

liblnkdrv.so is linked from the same static parts as the programs. A variable of those parts
that both hold (the stop signals caught, the port borrowed) would be two states in one
process, each blind to the other. Usage: state_copies_test.py LIBRARY PROGRAM...
"""
import subprocess
import sys

# The runtime's and the compiler's own, in every object.
RUNTIME = ("_", "DW.ref.", "completed.")


def variables(path):
    """(name, defining file) of every writable variable defined in `path`."""
    out = subprocess.run(["nm", "-C", "-l", "--defined-only", "--format=sysv", path],
                         check=True, capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        fields = line.split("|")
        if len(fields) < 7:
            continue
        name, kind = fields[0].strip(), fields[2].strip()
        section, _, where = fields[6].partition("\t")
        # Writable data only: what is read-only after loading (.data.rel.ro: tables, vtables)
        # holds no state.
        if kind not in "bBdD" or section.strip() not in (".data", ".bss", ".tdata", ".tbss"):
            continue
        if name.startswith(RUNTIME) or where.startswith("/usr/"):
            continue
        # Two variables of one name in different files (each file's own) are not copies.
        found.add((name, where.rsplit(":", 1)[0]))
    return found


def exports(path, name):
    out = subprocess.run(["nm", "-D", "--defined-only", path],
                         check=True, capture_output=True, text=True).stdout
    return any(line.split()[-1] == name for line in out.splitlines() if line.strip())


def main():
    library, programs = sys.argv[1], sys.argv[2:]
    in_library = variables(library)
    if not in_library:
        print(f"no variables read from {library}")
        return 1
    failed = False
    # The library's saves reach the program's stop policy only through what it exports.
    for program in programs:
        if not exports(program, "tq780_save_begins"):
            print(f"{program} does not export tq780_save_begins: the saves of {library} "
                  "would have no stop policy")
            failed = True
    for program in programs:
        for name, where in sorted(in_library & variables(program)):
            print(f"{name} ({where}) is defined in {program} and again in {library}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
