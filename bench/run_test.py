#!/usr/bin/python3
"""bench/run.py as make bench runs it, against stand-in benchmark binaries (scripts that print
a fixed Google Benchmark JSON report): values, unit conversion, goals, figures that cannot be
measured, the exit status and bench/results.json."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run.py")

REPORT = {
    "context": {},
    "benchmarks": [
        {"name": "BM_Wire", "run_type": "iteration", "real_time": 2500.0, "cpu_time": 10.0,
         "time_unit": "us", "link_per_wire": 1.01},
        {"name": "BM_Arg/10", "run_type": "iteration", "real_time": 1.0, "cpu_time": 1.0,
         "time_unit": "ms", "ratio": 99.0},
        {"name": "BM_Arg/1", "run_type": "iteration", "real_time": 1.0, "cpu_time": 1.0,
         "time_unit": "ms", "ratio": 12.0},
        {"name": "BM_Table/iterations:3/real_time", "run_type": "iteration", "real_time": 8.5,
         "cpu_time": 0.2, "time_unit": "s"},
        {"name": "BM_Skipped", "run_type": "iteration", "error_occurred": True,
         "error_message": "no pseudo-terminal", "real_time": 0, "cpu_time": 0,
         "time_unit": "ns"},
    ],
}


def entry(figure, benchmark, value, unit, goal=None, binary="bench_good"):
    e = {"figure": figure, "binary": binary, "benchmark": benchmark, "value": value,
         "unit": unit}
    if goal is not None:
        e["goal"] = goal
    return e


class RunTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        os.makedirs(os.path.join(self.dir, "bin"))
        with open(os.path.join(self.dir, "report.json"), "w") as f:
            json.dump(REPORT, f)
        self.script("bench_good", f"cat '{self.dir}/report.json'")
        self.script("bench_crashes", "echo '{\"benchmarks\": []}'; echo 'it broke' >&2; exit 3")

    def tearDown(self):
        self.tmp.cleanup()

    def script(self, name, body):
        path = os.path.join(self.dir, "bin", name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def run_goals(self, goals, *extra):
        path = os.path.join(self.dir, "goals.json")
        with open(path, "w") as f:
            json.dump(goals, f)
        results = os.path.join(self.dir, "results.json")
        done = subprocess.run([sys.executable, RUN, "--build", self.dir, "--goals", path,
                               "--results", results, *extra],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        written = None
        if os.path.exists(results):
            with open(results) as f:
                written = json.load(f)
        return done, written

    def test_each_figure_is_one_line_with_its_value_goal_and_verdict(self):
        cases = [
            # goal entry, value in results.json, line's verdict
            (entry("link alone", "BM_Wire", "link_per_wire", "x", {"max": 1.03}), 1.01, "holds"),
            (entry("link too slow", "BM_Wire", "link_per_wire", "x", {"max": 1.0}), 1.01, "FAILS"),
            (entry("wall in ms", "BM_Wire", "real_time", "ms", {"max": 3}), 2.5, "holds"),
            (entry("wall in s, reported", "BM_Table", "real_time", "s"), 8.5, "reported"),
            (entry("one argument, not its prefix", "BM_Arg/1", "ratio", "x", {"max": 20}), 12.0,
             "holds"),
            (entry("below its minimum", "BM_Arg/10", "ratio", "x", {"min": 100}), 99.0, "FAILS"),
        ]
        for goal, value, verdict in cases:
            with self.subTest(goal["figure"]):
                done, written = self.run_goals([goal])
                self.assertEqual(done.returncode, 1 if verdict == "FAILS" else 0, done.stderr)
                self.assertAlmostEqual(written[0]["value"], value)
                self.assertEqual(written[0]["holds"], verdict != "FAILS")
                self.assertEqual(written[0]["goal"], goal.get("goal", {}))
                line = [l for l in done.stdout.splitlines() if l.startswith(goal["figure"])]
                self.assertEqual(len(line), 1, done.stdout)
                self.assertTrue(line[0].rstrip().endswith(verdict), line[0])
                bound = goal.get("goal", {})
                for key, text in (("max", "<= "), ("min", ">= ")):
                    if key in bound:
                        self.assertIn(f"{text}{bound[key]:g} {goal['unit']}", line[0])

    def test_a_figure_that_cannot_be_measured_fails_the_run(self):
        cases = [
            (entry("not built", "BM_Wire", "real_time", "s", binary="bench_absent"), "not built"),
            (entry("binary fails", "BM_Wire", "real_time", "s", binary="bench_crashes"),
             "it broke"),
            (entry("no such benchmark", "BM_Nothing", "real_time", "s"), "no benchmark"),
            (entry("skipped with an error", "BM_Skipped", "real_time", "s"), "no pseudo-terminal"),
            (entry("no such counter", "BM_Wire", "fixture_per_wire", "x"), "no counter"),
            (entry("a time in an unknown unit", "BM_Wire", "real_time", "x"), "a time in x"),
        ]
        for goal, why in cases:
            with self.subTest(goal["figure"]):
                # Beside a figure that holds: one missing figure is enough to fail.
                done, written = self.run_goals(
                    [entry("fine", "BM_Wire", "link_per_wire", "x", {"max": 2}), goal])
                self.assertEqual(done.returncode, 1)
                self.assertEqual([r["holds"] for r in written], [True, False])
                self.assertIsNone(written[1]["value"])
                self.assertIn(why, written[1]["error"])
                self.assertIn("NOT MEASURED", done.stdout)

    def test_a_binary_that_never_ends_is_stopped(self):
        self.script("bench_hangs", "exec sleep infinity")
        done, written = self.run_goals(
            [entry("hangs", "BM_Wire", "real_time", "s", binary="bench_hangs")],
            "--timeout", "1")
        self.assertEqual(done.returncode, 1)
        self.assertIn("did not finish within 1 s", written[0]["error"])

    def test_each_binary_runs_once_for_all_its_figures(self):
        count = os.path.join(self.dir, "runs")
        self.script("bench_counted", f"echo run >> '{count}'; cat '{self.dir}/report.json'")
        goals = [entry("a", "BM_Wire", "link_per_wire", "x", binary="bench_counted"),
                 entry("b", "BM_Arg/1", "ratio", "x", binary="bench_counted")]
        done, _ = self.run_goals(goals)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(count) as f:
            self.assertEqual(f.read().split(), ["run"])

    def test_bad_goal_files_are_refused(self):
        cases = [
            ({"figure": "not a list"}, "not a JSON array"),
            ([{"figure": "x", "binary": "bench_good", "benchmark": "BM_Wire", "unit": "x"}],
             "no value"),
            ([entry("typo", "BM_Wire", "real_time", "s", {"maximum": 1})], "max and/or min"),
            ([entry("text bound", "BM_Wire", "real_time", "s", {"max": "1"})], "a number"),
        ]
        for goals, why in cases:
            with self.subTest(why):
                done, written = self.run_goals(goals)
                self.assertEqual(done.returncode, 1)
                self.assertIn(why, done.stderr)
                self.assertIsNone(written)

    def test_check_names_binaries_that_are_not_built(self):
        done, _ = self.run_goals([entry("a", "BM_Wire", "real_time", "s")], "--check")
        self.assertEqual(done.returncode, 0, done.stderr)
        done, _ = self.run_goals([entry("a", "BM_Wire", "real_time", "s", binary="bench_gone")],
                                 "--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("bench_gone", done.stderr)


if __name__ == "__main__":
    unittest.main()
