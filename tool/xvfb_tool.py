"""What the tool's Xvfb tests share: waiting on a condition, xdotool on one display, the
environment the tool runs in, and where the window's controls are.

Nothing here sleeps as a check: every wait polls its condition and ends as soon as it holds,
within a bound generous enough for a machine that eight builds share."""
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from xvfb_display import fail, start_xvfb, stop  # noqa: E402,F401

TIMEOUT = 60.0
KEY_UNIT = 42  # one key of the grid, in window pixels

# Centres of the window's buttons, in window pixels.
LOAD_BUTTON = (168 + 30, 308 + 29)
SAVE_BUTTON = (168 + 30, 370 + 29)
RESET_BUTTON = (232 + 30, 308 + 29)
EDIT_TOGGLE = (232 + 30, 370 + 29)
DOWNLOAD_TOGGLE = (296 + 30, 308 + 29)
TEST_TOGGLE = (296 + 30, 370 + 29)

# The key table file: 4 bytes of options, then 157 bytes per key, its label first.
LABEL_BYTES = 21
KEY_ENTRY_BYTES = 157
RECORD_BYTES = 4 + 84 * KEY_ENTRY_BYTES

MAIN_TITLE = "^TQ780 Program Kit \u2014 simulated keyboard$"
MESSAGE_TITLE = "^TQ780 Program Kit$"

# What the developer's own session may have set and would change what the tool does.
SESSION_VARIABLES = ("WAYLAND_DISPLAY", "TQ780_LINK", "TQ780_SIM_FAULTS", "TQ780_SIM_TRACE",
                     "TQ780_TRACE", "TQ780_CODEPAGE", "LC_ALL", "LC_MESSAGES")


def key_centre(number):
    index = number - 1
    return (index // 7) * KEY_UNIT + 5 + KEY_UNIT // 2, (index % 7) * KEY_UNIT + 5 + KEY_UNIT // 2


def wait_until(what, check, timeout=TIMEOUT, detail=None):
    """Polls check until it answers something true, which is returned; fails with what and
    what detail() adds."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(what + (detail() if detail else ""))
        time.sleep(0.05)


def wait_window(xdo, program, title, what="the window never appeared", errors=None):
    """The first visible window whose name matches title, once program shows it. A program
    that ends before fails the wait at once, with its exit status and what it wrote to the
    file errors (else its standard error is the test's own)."""
    def said():
        if errors is None:
            return ""
        with open(errors, errors="replace") as file:
            return "; it wrote:\n" + file.read()

    def shown():
        found = xdo.visible(title)
        if not found and program.poll() is not None:
            fail(f"{what}: the program ended with {program.returncode}{said()}")
        return found
    return wait_until(what, shown, detail=lambda: " (the program still runs)" + said())[0]


def tool_env(display, tmp, **settings):
    """The tool's environment on display, with everything of its own in tmp: registry, X
    session files, settings. A setting of None removes that variable."""
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LANGUAGE="en",
               TQ780_REGISTRY=os.path.join(tmp, "registry.json"), XDG_RUNTIME_DIR=tmp,
               XDG_CONFIG_HOME=tmp, TQ780_ETC=tmp)
    for variable in SESSION_VARIABLES:
        env.pop(variable, None)
    for variable, value in settings.items():
        if value is None:
            env.pop(variable, None)
        else:
            env[variable] = value
    return env


class Xdo:
    """xdotool on the display of env."""

    def __init__(self, env):
        self.env = env

    def __call__(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, check=check, timeout=TIMEOUT,
                              stdout=subprocess.PIPE, text=True).stdout

    def visible(self, name):
        return self("search", "--onlyvisible", "--name", name, check=False).split()

    def focused(self):
        return self("getwindowfocus", check=False).strip()

    def focus(self, window):
        """Gives window the focus and waits until the server says it has it."""
        self("windowfocus", "--sync", window, check=False)
        wait_until(f"the window {window} never had the focus", lambda: self.focused() == window)

    def click(self, window, x, y, button="1"):
        self("mousemove", "--window", window, str(x), str(y), "click", button)


class Tool:
    """The real program on a display of its own, its files in tmp; settings go to tool_env."""

    def __init__(self, program, tmp, args=(), size="800x600x24", title=MAIN_TITLE, dpi=None,
                 **settings):
        self.tmp = tmp
        self.xvfb, display = start_xvfb(size, dpi)
        self.env = tool_env(display, tmp, **settings)
        self.xdo = Xdo(self.env)
        self.errors = open(os.path.join(tmp, "stderr"), "w+")
        self.program = subprocess.Popen([program, *args], env=self.env, cwd=tmp,
                                        stderr=self.errors)
        try:
            self.window = wait_window(self.xdo, self.program, title, errors=self.errors.name)
            self.xdo("windowfocus", "--sync", self.window)
        except BaseException:
            self.close()  # neither the program nor its display outlives a failed start
            raise

    def click(self, x, y, button="1"):
        self.xdo.click(self.window, x, y, button)

    def click_key(self, number, button="1", modifier=None):
        x, y = key_centre(number)
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        if modifier:
            self.xdo("keydown", modifier)
        self.xdo("click", button)
        if modifier:
            self.xdo("keyup", modifier)

    def keys(self, *names):
        self.xdo("key", "--delay", "40", *names)

    def type(self, text):
        self.xdo("type", "--delay", "40", text)

    def alive(self, after):
        if self.program.poll() is not None:
            fail(f"the tool ended with {self.program.returncode} after {after}")

    def title(self):
        return self.xdo("getwindowname", self.window, check=False).rstrip("\n")

    def wait_title(self, pattern, what):
        wait_until(what, lambda: self.window in self.xdo.visible(pattern))

    def dialog(self, title, what):
        """The window of title other than the tool's own, once it has the focus."""
        found = wait_until(what, lambda: [w for w in self.xdo.visible(title) if w != self.window])
        self.xdo.focus(found[0])
        return found[0]

    def answer(self, title, key, what):
        """Closes the box of title with key, waiting until it is gone."""
        box = self.dialog(title, what)
        self.keys(key)
        wait_until(f"the box {what} did not close", lambda: box not in self.xdo.visible(title))

    def choose_file(self, button, title, path):
        """Types path into the file dialog that button opens."""
        self.click(*button)
        dialog = self.dialog(f"^{title}$", f"the {title} dialog never appeared")
        self.keys("ctrl+a")
        self.xdo("type", "--delay", "20", path)
        self.keys("Return")
        wait_until(f"the {title} dialog did not close",
                   lambda: dialog not in self.xdo.visible(f"^{title}$"))

    def message_text(self, what):
        """The text of the message box that comes next, which is then closed. The text can be
        selected with the mouse, which X keeps as the primary selection: it is dragged over
        from the icon's side to the buttons."""
        box = self.dialog(MESSAGE_TITLE, f"no message {what}")
        # A selection left from an earlier text (a file name typed in a dialog) is not this
        # message's.
        subprocess.run(["xsel", "--primary", "--clear"], env=self.env, timeout=TIMEOUT)

        def selected():
            width, height = (int(n) for n in self.xdo(
                "getwindowgeometry", box).split("Geometry: ")[1].split()[0].split("x"))
            self.xdo("mousemove", "--window", box, "64", "16", "mousedown", "1")
            self.xdo("mousemove", "--window", box, str(width - 4), str(height - 45), "mouseup",
                     "1")
            return subprocess.run(["xsel", "--primary", "--output"], env=self.env,
                                  timeout=TIMEOUT, stdout=subprocess.PIPE,
                                  text=True).stdout.strip()
        text = wait_until(f"the text of the message {what} could not be selected", selected)
        self.xdo.focus(box)
        self.keys("Return")
        wait_until("the message did not close", lambda: box not in self.xdo.visible(MESSAGE_TITLE))
        return text

    def picture(self, window=None):
        """The window's pixels as the server has them: (width, height, RGB bytes)."""
        data = subprocess.run(["import", "-window", window or self.window, "-depth", "8", "ppm:-"],
                              env=self.env, check=True, timeout=TIMEOUT,
                              stdout=subprocess.PIPE).stdout
        # P6, width, height, 255, one blank, then the pixels (which may begin with a blank).
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        return int(header[1]), int(header[2]), data[header.end():]

    def settled_picture(self):
        """The window's picture once drawing has settled: the same twice running."""
        last = [None]

        def same():
            now = self.picture()
            settled = now == last[0]
            last[0] = now
            return now if settled else None
        return wait_until("the window never stopped changing", same)

    def close(self):
        stop(self.program, TIMEOUT)
        stop(self.xvfb)
        self.errors.close()

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read()


def crop(picture, x, y, width, height):
    """The RGB bytes of a rectangle of a picture from Tool.picture."""
    full_width, _, pixels = picture
    return b"".join(pixels[((y + row) * full_width + x) * 3:((y + row) * full_width + x + width) * 3]
                    for row in range(height))


def saved_record(tool, name):
    """Saves through the Save As dialog; returns the file's bytes."""
    path = os.path.join(tool.tmp, name)
    tool.choose_file(SAVE_BUTTON, "Save As", path)
    wait_until(f"{path} was never saved",
               lambda: os.path.exists(path) and os.path.getsize(path) == RECORD_BYTES)
    with open(path, "rb") as file:
        return file.read()


def saved_keys(tool, name):
    """Saves; returns per key number (label, width, height, id, codes) as the file holds
    them."""
    record = saved_record(tool, name)
    keys = {}
    for number in range(1, 85):
        start = 4 + (number - 1) * KEY_ENTRY_BYTES
        label = record[start:start + LABEL_BYTES].split(b"\0", 1)[0].decode("cp1252")
        width, height, key_id, count = struct.unpack_from("<hhhh", record, start + LABEL_BYTES)
        codes = list(struct.unpack_from(f"<{count}h", record, start + LABEL_BYTES + 8))
        keys[number] = (label, width, height, key_id, codes)
    return keys
