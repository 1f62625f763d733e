"""An Xvfb display of its own for end-to-end runs under X (imported by the tests that need one).

Run as a program it starts a display, runs a command on it and answers the command's exit
status: xvfb_display.py [--dpi N] -- COMMAND [ARG...]. With --dpi the server and the X
resources (Xft.dpi, which is what Qt and most toolkits read) both say N dots per inch."""
import os
import subprocess
import sys


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_xvfb(size="800x600x24", dpi=None):
    """Starts Xvfb on a free display; returns the process and the display name (":N")."""
    # Xvfb picks a free display number itself and writes it to the descriptor.
    read_end, write_end = os.pipe()
    # Without -noreset the server resets each time its last client leaves, and drops a client
    # that was connecting just then: the program under test, while a poller (xdotool) comes
    # and goes before its window shows. A reset would also lose the resources set below.
    command = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
               "-noreset"]
    if dpi is not None:
        command += ["-dpi", str(dpi)]
    xvfb = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().strip().decode()
    if not number:
        xvfb.kill()
        xvfb.wait()
        fail("Xvfb did not start")
    display = ":" + number
    if dpi is not None:
        subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True, check=True,
                       env=dict(os.environ, DISPLAY=display), timeout=10)
    return xvfb, display


def stop(process, timeout=10):
    """Ends a program the run started: asked first, killed when it does not go in time."""
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main(args):
    dpi = None
    if args[:1] == ["--dpi"]:
        dpi = int(args[1])
        args = args[2:]
    if args[:1] != ["--"] or len(args) < 2:
        fail("usage: xvfb_display.py [--dpi N] -- COMMAND [ARG...]")
    xvfb, display = start_xvfb("1024x768x24", dpi)
    try:
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(args[1:], env=env).returncode
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
