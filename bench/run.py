#!/usr/bin/python3
"""The benchmark figures and their goals: runs every benchmark binary that bench/goals.json
names, once each, prints one line per figure (its value, its goal, whether it holds) and
writes the same as JSON. Exits 1 when a goal does not hold or a figure could not be measured.

    bench/run.py [--build build] [--goals bench/goals.json] [--results bench/results.json]
    bench/run.py --check --build build   # only: every binary named is built
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SECONDS = {"s": 1.0, "ms": 1e-3, "us": 1e-6, "ns": 1e-9}


def load_goals(path):
    with open(path, encoding="utf-8") as f:
        goals = json.load(f)
    if not isinstance(goals, list):
        raise ValueError(f"{path}: not a JSON array")
    for i, g in enumerate(goals):
        for key in ("figure", "binary", "benchmark", "value", "unit"):
            if not isinstance(g.get(key), str) or not g[key]:
                raise ValueError(f"{path}: entry {i + 1} has no {key}")
        goal = g.get("goal") or {}
        if not isinstance(goal, dict) or set(goal) - {"max", "min"}:
            raise ValueError(f"{path}: entry {i + 1} ({g['figure']}): a goal is max and/or min")
        for bound in goal.values():
            if not isinstance(bound, (int, float)) or isinstance(bound, bool):
                raise ValueError(f"{path}: entry {i + 1} ({g['figure']}): a bound is a number")
    return goals


def run_binary(path, timeout):
    """The binary's benchmark entries, or an error text."""
    if not os.access(path, os.X_OK):
        return None, f"{path} is not built"
    try:
        done = subprocess.run([path, "--benchmark_format=json"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=False, timeout=timeout)
    except OSError as e:
        return None, f"{path}: {e.strerror}"
    except subprocess.TimeoutExpired:
        return None, f"{os.path.basename(path)} did not finish within {timeout:g} s"
    try:
        report = json.loads(done.stdout)
    except ValueError:
        report = None
    if done.returncode != 0 or not isinstance(report, dict):
        tail = done.stderr.decode(errors="replace").strip().splitlines()[-1:]
        return None, f"{os.path.basename(path)} failed (status {done.returncode})" + (
            ": " + tail[0] if tail else "")
    return [b for b in report.get("benchmarks", []) if b.get("run_type") != "aggregate"], None


def find(entries, name):
    # "BM_X" names the benchmark whatever its arguments and options; "BM_X/1" one argument.
    for b in entries:
        if b.get("name") == name or b.get("name", "").startswith(name + "/"):
            return b
    return None


def measure(goal, entries):
    """(value, error)."""
    b = find(entries, goal["benchmark"])
    if b is None:
        return None, f"no benchmark {goal['benchmark']}"
    if b.get("error_occurred"):
        return None, f"{b['name']}: {b.get('error_message', 'error')}"
    key = goal["value"]
    if key in ("real_time", "cpu_time"):
        have = SECONDS.get(b.get("time_unit", "ns"))
        want = SECONDS.get(goal["unit"])
        if have is None or want is None:
            return None, f"{b['name']}: a time in {goal['unit']}"
        return b[key] * have / want, None
    if not isinstance(b.get(key), (int, float)):
        return None, f"{b['name']} has no counter {key}"
    return float(b[key]), None


def holds(value, goal):
    bounds = goal.get("goal") or {}
    return ("max" not in bounds or value <= bounds["max"]) and (
        "min" not in bounds or value >= bounds["min"])


def goal_text(goal):
    bounds = goal.get("goal") or {}
    unit = goal["unit"]
    parts = []
    if "min" in bounds:
        parts.append(f">= {bounds['min']:g} {unit}")
    if "max" in bounds:
        parts.append(f"<= {bounds['max']:g} {unit}")
    return " and ".join(parts) or "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--goals", default=os.path.join(HERE, "goals.json"))
    ap.add_argument("--results", default=os.path.join(HERE, "results.json"))
    ap.add_argument("--check", action="store_true")
    # A benchmark that hangs (a wait that never ends) must not hold the run for ever.
    ap.add_argument("--timeout", type=float, default=900, help="seconds per binary")
    args = ap.parse_args()
    try:
        goals = load_goals(args.goals)
    except (OSError, ValueError) as e:
        print(f"bench: {e}", file=sys.stderr)
        return 1
    binaries = []
    for g in goals:
        if g["binary"] not in binaries:
            binaries.append(g["binary"])
    paths = {b: os.path.join(args.build, "bin", b) for b in binaries}
    if args.check:
        missing = [p for p in paths.values() if not os.access(p, os.X_OK)]
        for p in missing:
            print(f"bench: {args.goals} names {p}, which is not built", file=sys.stderr)
        return 1 if missing else 0

    runs = {}
    for b in binaries:
        print(f"running {b} ...", file=sys.stderr, flush=True)
        runs[b] = run_binary(paths[b], args.timeout)
    results = []
    for g in goals:
        entries, error = runs[g["binary"]]
        value = None
        if entries is not None:
            value, error = measure(g, entries)
        ok = value is not None and holds(value, g)
        results.append({"figure": g["figure"], "binary": g["binary"],
                        "benchmark": g["benchmark"], "value_name": g["value"],
                        "value": value, "unit": g["unit"], "goal": g.get("goal") or {},
                        "holds": ok, "error": error})

    width = max([len(r["figure"]) for r in results] + [6])
    print(f"{'figure':<{width}}  {'value':>14}  {'goal':<20}  result")
    for r, g in zip(results, goals):
        shown = f"{r['value']:.4g} {r['unit']}" if r["value"] is not None else "-"
        if r["error"] is not None:
            verdict = "NOT MEASURED: " + r["error"]
        elif not r["goal"]:
            verdict = "reported"
        else:
            verdict = "holds" if r["holds"] else "FAILS"
        print(f"{r['figure']:<{width}}  {shown:>14}  {goal_text(g):<20}  {verdict}")
    with open(args.results, "w", encoding="utf-8") as f:
        json.dump(results, f, indent=2)
        f.write("\n")
    failed = sum(not r["holds"] for r in results)
    measured = [r for r in results if r["goal"] and r["error"] is None]
    unmeasured = sum(r["error"] is not None for r in results)
    print(f"{sum(r['holds'] for r in measured)} of {len(measured)} goals hold, "
          f"{unmeasured} figures not measured; results in {args.results}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
