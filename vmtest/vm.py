"""The pieces of one kernel test boot: Debian's kernel and its modules, the test module, an
initramfs of busybox, udevd and the suite's programs, and QEMU (TCG) with its serial lines."""
import glob
import lzma
import os
import re
import shutil
import socket
import stat
import subprocess
import threading
import time
import zlib

# Serial lines of the VM: ttyS0 the kernel's and the case script's console; on PCI cards
# ttyS4 the test port's keyboard, ttyS5 the case script's control line, ttyS6 the terminal of
# the console.


def find_kernel():
    """The newest kernel in /boot whose modules and headers are installed: its version."""
    found = []
    for image in glob.glob("/boot/vmlinuz-*"):
        version = image[len("/boot/vmlinuz-"):]
        if os.path.isdir(f"/lib/modules/{version}/kernel") and os.path.exists(
                f"/lib/modules/{version}/build/Makefile"):
            found.append(version)
    if not found:
        raise SystemExit("kernel-test: no /boot/vmlinuz-* with its modules and headers "
                         "(install linux-image-amd64 and linux-headers-amd64: scripts/install-deps)")
    # By version, not by text: 6.1.0-10 is newer than 6.1.0-9.
    return max(found, key=lambda v: [int(x) if x.isdigit() else x
                                     for x in re.split(r"(\d+)", v)])


def extract_vmlinux(version, work):
    """The uncompressed kernel: QEMU boots it through its PVH entry at once, where the
    compressed image would spend many seconds unpacking itself under TCG."""
    out = os.path.join(work, f"vmlinux-{version}")
    if os.path.exists(out):
        return out
    try:
        with open(f"/boot/vmlinuz-{version}", "rb") as f:
            data = f.read()
    except PermissionError:
        raise SystemExit(f"kernel-test: /boot/vmlinuz-{version} can be read by root only: run "
                         "it as root once (the unpacked kernel is kept in the work folder)")
    makers = [(b"\xfd7zXZ\x00", lzma.LZMADecompressor),
              (b"\x1f\x8b\x08", lambda: zlib.decompressobj(16 + zlib.MAX_WBITS))]
    for magic, make in makers:
        pos = data.find(magic)
        while pos >= 0:
            try:
                image = make().decompress(data[pos:])
            except (lzma.LZMAError, zlib.error, EOFError):
                image = b""
            if image.startswith(b"\x7fELF"):
                with open(out + ".part", "wb") as f:
                    f.write(image)
                os.rename(out + ".part", out)
                return out
            pos = data.find(magic, pos + 1)
    raise SystemExit(f"kernel-test: cannot find the kernel inside /boot/vmlinuz-{version}")


def build_module(version, source, work):
    """The test port module, built against the headers of `version`."""
    out = os.path.join(work, "module")
    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(source, out)
    done = subprocess.run(["make", "-s", "-C", f"/lib/modules/{version}/build", f"M={out}",
                           "modules"], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"kernel-test: the test module does not build:\n{done.stdout}{done.stderr}")
    return os.path.join(out, "tq780_testport.ko")


class Cpio:
    """A newc archive, as the kernel unpacks an initramfs."""

    def __init__(self):
        self.parts = []
        self.names = set()
        self.ino = 1

    def _entry(self, name, mode, data=b"", rdev=(0, 0)):
        self.names.add(name)
        self.ino += 1
        fields = [self.ino, mode, 0, 0, 1, 0, len(data), 0, 0, rdev[0], rdev[1], len(name) + 1, 0]
        head = b"070701" + b"".join(b"%08X" % v for v in fields) + name.encode() + b"\0"
        self.parts.append(head + b"\0" * (-len(head) % 4))
        self.parts.append(data + b"\0" * (-len(data) % 4))

    def dir(self, path):
        path = path.strip("/")
        parts = path.split("/")
        for i in range(1, len(parts) + 1):
            d = "/".join(parts[:i])
            if d and d not in self.names:
                self._entry(d, stat.S_IFDIR | 0o755)

    def file(self, path, data, mode=0o755):
        path = path.strip("/")
        if path in self.names:
            return
        self.dir(os.path.dirname(path))
        self._entry(path, stat.S_IFREG | mode, data)

    def copy(self, path, host=None):
        with open(host or path, "rb") as f:
            self.file(path, f.read(), os.stat(host or path).st_mode & 0o7777)

    def symlink(self, path, target):
        path = path.strip("/")
        if path in self.names:
            return
        self.dir(os.path.dirname(path))
        self._entry(path, stat.S_IFLNK | 0o777, target.encode())

    def elf(self, path, at=None):
        """A program or library (at its own path, or `at`) with every library `ldd` names."""
        self.copy(at or path, os.path.realpath(path))
        out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            words = line.split()
            lib = words[2] if "=>" in words and len(words) > 2 else words[0] if words else ""
            if lib.startswith("/"):
                self.copy(lib, os.path.realpath(lib))

    def tree(self, host, path):
        for root, _, files in os.walk(host):
            rel = os.path.relpath(root, host)
            self.dir(os.path.normpath(os.path.join(path, rel)))
            for name in files:
                full = os.path.join(root, name)
                if os.path.islink(full) or not os.path.isfile(full):
                    continue
                self.copy(os.path.normpath(os.path.join(path, rel, name)), full)

    def bytes(self):
        self._entry("TRAILER!!!", 0)
        return b"".join(self.parts)


class Line:
    """One serial line of the VM: a Unix socket QEMU connects to."""

    def __init__(self, path):
        self.path = path
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(1)
        self.conn = None

    def accept(self, timeout):
        self.server.settimeout(timeout)
        self.conn, _ = self.server.accept()
        self.conn.settimeout(None)
        return self.conn

    def close(self):
        for s in (self.conn, self.server):
            if s:
                s.close()


def run_qemu(vmlinux, initrd, lines, console_log, append, timeout, connected):
    """Boots the VM and waits until it powers itself off; the console goes to `console_log`.
    `lines` are the Line objects of ttyS4 onwards; `connected` runs once QEMU has connected
    to them all. Returns the VM's wall time in seconds."""
    cmd = ["qemu-system-x86_64", "-machine", "pc,accel=tcg", "-cpu", "max", "-smp", "1",
           "-m", "768", "-display", "none", "-no-reboot", "-nodefaults", "-vga", "none",
           "-kernel", vmlinux, "-initrd", initrd,
           "-append", "console=ttyS0 loglevel=1 panic=-1 8250.nr_uarts=8 " + append,
           "-chardev", f"file,id=con,path={console_log}", "-serial", "chardev:con"]
    # The other lines on PCI serial cards: the PC's other ISA ports share interrupts, which
    # QEMU does not model, and a line there stalls now and then.
    for i, line in enumerate(lines):
        cmd += ["-chardev", f"socket,id=l{i},path={line.path}", "-device",
                f"pci-serial,chardev=l{i}"]
    start = time.monotonic()
    qemu = subprocess.Popen(cmd, stdin=subprocess.DEVNULL)
    try:
        for line in lines:
            line.accept(60)
        connected()
        qemu.wait(timeout)
    finally:
        # However the run ends (a timeout, a reset line, Ctrl+C), no VM is left behind.
        if qemu.poll() is None:
            qemu.kill()
            qemu.wait()
    return time.monotonic() - start


def start_thread(target, *args):
    t = threading.Thread(target=target, args=args, daemon=True)
    t.start()
    return t
