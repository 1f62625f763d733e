#!/usr/bin/python3
"""example_test.py TQ780 LAYOUT DATA: an example layout as a reader follows it: shown, and
downloaded to the simulated keyboard (TQ780_SIM_STATE empty: memory only) with the data
files of DATA, both without a warning, as a layout written to be copied must be."""

import json
import subprocess
import sys


def main():
    tq780, layout, data = sys.argv[1:4]
    problems = []
    shown = subprocess.run([tq780, "show", layout], capture_output=True, text=True)
    if shown.returncode != 0 or shown.stderr:
        problems.append(f"show: status {shown.returncode}: {shown.stderr.strip()}")
    done = subprocess.run([tq780, "--json", "--data", data, "program", layout],
                          capture_output=True, text=True)
    result = json.loads(done.stdout) if done.stdout.startswith("{") else {}
    if done.returncode != 0 or result.get("result") != "ok" or result.get("warnings"):
        problems.append(f"program: status {done.returncode}: {done.stdout.strip()} "
                        f"{done.stderr.strip()}")
    if problems:
        sys.exit(f"{layout}:\n  " + "\n  ".join(problems))


if __name__ == "__main__":
    main()
