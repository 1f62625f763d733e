"""A folder of its own for one run of tq780 against the simulated keyboard: the state file,
the trace, the environment, and the keyboard's memory read back."""

import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile

SANITIZER_VARIABLES = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
F_SETPIPE_SZ = 1031
PAGE = 4096


def without_installed_data(program, folder):
    """A copy of `program` in folder/bin that finds its libraries but no installed data: a
    build tree keeps its data beside bin/, as an install does, and a test of a missing data
    file needs a program that has none."""
    program = os.path.realpath(program)
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    copy = os.path.join(bin_dir, os.path.basename(program))
    shutil.copy2(program, copy)
    lib = os.path.join(folder, "lib")
    if not os.path.exists(lib):
        os.symlink(os.path.join(os.path.dirname(os.path.dirname(program)), "lib"), lib)
    return copy


class SimRun:
    """`configured`: no TQ780_LINK; the link is what the configuration files of the run's
    folder say (.config/tq780/tq780.toml, etc/tq780/tq780.toml), the simulated keyboard
    when there are none."""

    def __init__(self, test, program, faults=None, configured=False, data=True):
        """`data`: False runs a copy of the program without the installed data files."""
        self.dir = tempfile.mkdtemp(prefix="tq780-run-")
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.program = program if data else without_installed_data(program, self.path("prefix"))
        self.state = os.path.join(self.dir, "state.json")
        self.trace = os.path.join(self.dir, "trace.txt")
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "TQ780_LINK": "sim",
                    "XDG_RUNTIME_DIR": self.dir,
                    "TQ780_SIM_STATE": self.state, "TQ780_TRACE": self.trace}
        if configured:
            del self.env["TQ780_LINK"]
            self.env["XDG_CONFIG_HOME"] = self.path(".config")
            self.env["TQ780_ETC"] = self.path("etc")
        for name in SANITIZER_VARIABLES:
            if name in os.environ:
                self.env[name] = os.environ[name]
        if faults:
            self.env["TQ780_SIM_FAULTS"] = faults

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def write(self, name, data, mode=None):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        if mode is not None:
            os.chmod(self.path(name), mode)
        return self.path(name)

    def tq780(self, *args, stdin=None, timeout=120):
        return subprocess.run([self.program, *args], capture_output=True, text=True,
                              cwd=self.dir, env=self.env, input=stdin, timeout=timeout)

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


class TraceFifo:
    """The trace as a FIFO of one page, read line by line."""

    def __init__(self, run):
        self.path = run.path("trace.fifo")
        os.mkfifo(self.path)
        self.rfd = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
        # A writer of the test's own keeps the reader from an end of file between the
        # program's connections, each of which opens the trace anew.
        self.wfd = os.open(self.path, os.O_WRONLY)
        fcntl.fcntl(self.rfd, F_SETPIPE_SZ, PAGE)
        self.buffer = b""
        self.lines = []
        run.env["TQ780_TRACE"] = self.path

    def close(self):
        os.close(self.rfd)
        os.close(self.wfd)

    def read_some(self, process):
        """Reads what is there; False once the program has ended and nothing is left."""
        ready, _, _ = select.select([self.rfd], [], [], 0.2)
        if ready:
            data = os.read(self.rfd, 65536)
            self.buffer += data
            *done, self.buffer = self.buffer.split(b"\n")
            self.lines += [l.decode() for l in done]
            return True
        return process.poll() is None

    def acknowledged(self):
        return sum(1 for l in self.lines if l == "rx FA")


def key_map(codes_of):
    """A console key map: key n gets codes_of(n) (at most 64 codes)."""
    out = bytearray()
    for n in range(1, 85):
        codes = codes_of(n)
        out += bytes([len(codes)]) + bytes(codes) + bytes(64 - len(codes))
    return bytes(out)


def layout(codes_of):
    """A layout file in which key n has the codes codes_of(n)."""
    text = 'format = "tq780-layout 1"\n'
    for n in range(1, 85):
        text += '[[key]]\nnumber = %d\ncodes = "%s"\n' % (
            n, " ".join("%02X" % c for c in codes_of(n)))
    return text
