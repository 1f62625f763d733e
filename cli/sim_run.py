"""A folder of its own for one run of tq780 against the simulated keyboard: the state file,
the trace, the environment, and the keyboard's memory read back."""

import json
import os
import shutil
import subprocess
import tempfile

SANITIZER_VARIABLES = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


class SimRun:
    def __init__(self, test, program, faults=None):
        self.program = program
        self.dir = tempfile.mkdtemp(prefix="tq780-run-")
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.state = os.path.join(self.dir, "state.json")
        self.trace = os.path.join(self.dir, "trace.txt")
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "TQ780_LINK": "sim",
                    "XDG_RUNTIME_DIR": self.dir,
                    "TQ780_SIM_STATE": self.state, "TQ780_TRACE": self.trace}
        for name in SANITIZER_VARIABLES:
            if name in os.environ:
                self.env[name] = os.environ[name]
        if faults:
            self.env["TQ780_SIM_FAULTS"] = faults

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return self.path(name)

    def tq780(self, *args, timeout=120):
        return subprocess.run([self.program, *args], capture_output=True, text=True,
                              cwd=self.dir, env=self.env, timeout=timeout)

    def start(self, *args, **kwargs):
        """tq780 as a process of its own, for a test that signals it or runs a second one."""
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        return subprocess.Popen([self.program, *args], cwd=self.dir, env=self.env, text=True,
                                **kwargs)

    def lines(self):
        if not os.path.exists(self.trace):
            return []
        with open(self.trace) as f:
            return f.read().splitlines()

    def memory(self):
        with open(self.state) as f:
            return json.load(f)
