#!/usr/bin/env python3
"""The programming tool on an Xvfb display, driven by xdotool, ended by SIGTERM during a
download of all keys: it finishes the key in hand, sends nothing more, switches the mouse port
on again and exits with status 143. While it downloads, tq780 on the same keyboard waits, then
fails with status 4 naming the tool, and sends nothing.

The signal comes at a known key without racing the clock: the link's trace is a FIFO of one
page, so the tool blocks in its trace at most two pages ahead of the line the test acts on.

Usage: tq780pro_stop_xvfb_test.py <tq780pro> <tq780>"""
import fcntl
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading

from xvfb_tool import (DOWNLOAD_TOGGLE, LOAD_BUTTON, TIMEOUT, Xdo, fail, start_xvfb,  # noqa: E402
                       stop, tool_env, wait_until, wait_window)

F_SETPIPE_SZ = 1031
KEY_BYTES = 325  # 64 codes and the end marker


def codes(n):
    return [(n + i) % 0x70 + 1 for i in range(64)]


class TraceReader(threading.Thread):
    """Reads the trace FIFO; sends SIGTERM once key 10's first byte has been read."""

    def __init__(self, path, second):
        super().__init__(daemon=True)
        self.second = second  # runs tq780 on the same keyboard
        self.second_result = None
        os.mkfifo(path)
        self.rfd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.wfd = os.open(path, os.O_WRONLY)  # no end of file between connections
        fcntl.fcntl(self.rfd, F_SETPIPE_SZ, 4096)
        os.set_blocking(self.rfd, True)
        self.lines = []
        self.program = None
        self.signalled = False
        self.done = False

    def run(self):
        rest = b""
        while not self.done:
            data = os.read(self.rfd, 65536)
            *lines, rest = (rest + data).split(b"\n")
            self.lines += [line.decode() for line in lines]
            if not self.signalled and "cc A7" in self.lines:
                after = self.lines[self.lines.index("cc A7"):]
                sent = sum(1 for line in after if line.startswith("tx "))
                if self.second_result is None and sent > 4 * KEY_BYTES:
                    # The tool is held in its trace, inside its download.
                    self.second_result = self.second()
                if sent > 9 * KEY_BYTES:
                    self.program.send_signal(signal.SIGTERM)
                    self.signalled = True

    def finish(self):
        self.done = True
        os.close(self.wfd)  # the reader sees the end of the file now
        self.join(TIMEOUT)
        os.close(self.rfd)


def main():
    tool, cli = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    xvfb, display = start_xvfb("800x600x24")
    program = None
    with tempfile.TemporaryDirectory() as tmp:
        try:
            state = os.path.join(tmp, "keyboard.json")
            env = tool_env(display, tmp, TQ780_SIM_STATE=state, HOME=tmp)
            text = 'format = "tq780-layout 1"\n'
            for n in range(1, 85):
                text += '[[key]]\nnumber = %d\ncodes = "%s"\n' % (
                    n, " ".join("%02X" % c for c in codes(n)))
            with open(os.path.join(tmp, "big.toml"), "w") as f:
                f.write(text)
            subprocess.run([cli, "convert", "big.toml", "big.bin"], cwd=tmp, env=env, check=True,
                           timeout=TIMEOUT)

            second_env = dict(env, TQ780_SIM_TRACE=os.path.join(tmp, "second.trace"))
            reader = TraceReader(os.path.join(tmp, "trace.fifo"), lambda: subprocess.run(
                [cli, "set", "buzzer", "on"], cwd=tmp, env=second_env, capture_output=True,
                text=True, timeout=TIMEOUT))
            env["TQ780_SIM_TRACE"] = os.path.join(tmp, "trace.fifo")

            xdotool = Xdo(env)
            visible = xdotool.visible

            program = subprocess.Popen([tool], env=env, cwd=tmp, stderr=subprocess.PIPE,
                                       text=True)
            reader.program = program
            reader.start()
            window = wait_window(xdotool, program, "^TQ780 Program Kit \u2014 simulated keyboard$")
            xdotool("windowfocus", "--sync", window)

            def click(x, y):
                xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

            click(*LOAD_BUTTON)
            dialog = wait_until("the Open dialog never appeared", lambda: visible("^Open$"))[0]
            xdotool("windowfocus", "--sync", dialog)
            wait_until("the dialog never had the focus",
                       lambda: xdotool("getwindowfocus", check=False).strip() == dialog)
            xdotool("key", "--delay", "40", "ctrl+a")
            xdotool("type", "--delay", "20", os.path.join(tmp, "big.bin"))
            xdotool("key", "Return")
            wait_until("the file was not loaded",
                       lambda: visible("^TQ780 Program - big.bin \u2014 simulated keyboard$"))
            click(*DOWNLOAD_TOGGLE)
            try:
                _, err = program.communicate(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("the tool did not end after SIGTERM")
            reader.finish()
            if not reader.signalled:
                fail("the download never reached key 10")
            if program.returncode != 128 + signal.SIGTERM:
                fail(f"the tool ended with {program.returncode}, not 143: {err}")
            second = reader.second_result
            if second is None or second.returncode != 4 or \
                    f"is in use by tq780pro (process {program.pid})" not in second.stderr:
                fail(f"tq780 during the download: {second and (second.returncode, second.stderr)}")
            second_trace = os.path.join(tmp, "second.trace")
            if os.path.exists(second_trace) and os.path.getsize(second_trace) > 0:
                fail("tq780 sent something while the tool held the keyboard")
            lines = reader.lines
            if lines[-1] != "cc A8" or lines.count("cc A7") != 1:
                fail(f"the mouse port was not switched on last: {lines[-3:]}")
            after = lines[lines.index("cc A7"):]
            sent = [int(l.split()[1], 16) for l in after if l.startswith("tx ")]
            pages = sorted({b - 7 for b in sent[3::5]})
            last = pages[-1]
            if last not in (10, 11, 12) or pages != list(range(1, last + 1)):
                fail(f"keys {pages} were sent, not 1 to the key in hand at key 10")
            if len(sent) != last * KEY_BYTES:
                fail(f"{len(sent)} bytes for {last} keys: a key was left half sent")
            with open(state) as f:
                memory = json.load(f)
            kept = [n for n in range(1, 85) if memory["keys"][str(n)]]
            if kept != list(range(1, last + 1)) or not memory["mousePort"]:
                fail(f"the keyboard kept keys {kept}, mouse port {memory['mousePort']}")
            program = None
        finally:
            if program is not None:
                stop(program, TIMEOUT)
            stop(xvfb)
    print("tq780pro stopped by SIGTERM under Xvfb: ok")


if __name__ == "__main__":
    main()
