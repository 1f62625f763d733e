#!/usr/bin/python3
"""The serio link on a real Linux kernel: boots Debian's kernel in QEMU (TCG, no KVM needed)
with an initramfs of busybox, systemd-udevd with the package's udev rule and the suite's
programs, and runs the case scripts vmtest/cases/GROUP.sh, one boot per group. Each case prints
its exit status, the ports' drivers, the link trace and the program's output on the console;
the test port's keyboard (keyboard.py) keeps the bytes it heard; the checks of cases.py judge
both.

Usage: kernel_test.py --source DIR --build DIR --work DIR [GROUP ...]"""
import argparse
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import vm  # noqa: E402
from keyboard import Keyboard  # noqa: E402
from terminal import Terminal  # noqa: E402

PROGRAMS = ["tq780", "tq780-02", "tq780-sim"]
MODULES = ["kernel/drivers/input/serio/serio_raw.ko", "kernel/drivers/input/evdev.ko",
           "kernel/drivers/input/mouse/psmouse.ko"]
USERS = "root:x:0:0:root:/root:/bin/sh\nann:x:1000:1000:ann:/home/ann:/bin/sh\n" \
        "bob:x:1001:1001:bob:/home/bob:/bin/sh\n"
GROUPS = "root:x:0:\ntq780:x:990:ann\nann:x:1000:\nbob:x:1001:\n"


def initramfs(args, version, module, helpers):
    here = os.path.dirname(os.path.abspath(__file__))
    c = vm.Cpio()
    for d in ("proc", "sys", "dev", "run", "tmp", "root", "etc", "home/ann", "home/bob"):
        c.dir(d)
    c.copy("/bin/busybox")
    for applet in subprocess.run(["/bin/busybox", "--list"], capture_output=True,
                                 text=True).stdout.split():
        c.symlink("bin/" + applet, "busybox")
    # udevd with the package's rule and nothing else: the node's group and mode are the rule's.
    c.elf("/bin/udevadm")
    c.symlink("lib/systemd/systemd-udevd", "/bin/udevadm")
    c.copy("usr/lib/udev/rules.d/60-tq780.rules",
           os.path.join(args.source, "packaging/60-tq780.rules"))
    c.file("etc/passwd", USERS.encode(), 0o644)
    c.file("etc/group", GROUPS.encode(), 0o644)
    c.file("etc/nsswitch.conf", b"passwd: files\ngroup: files\n", 0o644)
    # The programs at the paths they were built at, so that their run paths find the libraries.
    build = os.path.abspath(args.build)
    for p in PROGRAMS:
        c.elf(os.path.join(build, "bin", p))
        c.symlink("bin/" + p, os.path.join(build, "bin", p))
    for lib in sorted(os.listdir(os.path.join(build, "lib"))):
        if ".so" in lib and not os.path.islink(os.path.join(build, "lib", lib)):
            c.elf(os.path.join(build, "lib", lib))
    for lib in sorted(os.listdir(os.path.join(build, "lib"))):
        full = os.path.join(build, "lib", lib)
        if os.path.islink(full):
            c.symlink(full, os.readlink(full))
    c.tree("/usr/lib/x86_64-linux-gnu/gconv", "usr/lib/x86_64-linux-gnu/gconv")
    c.tree(os.path.join(args.source, "data"), "data")
    for t in ("l/linux", "v/vt100"):
        c.copy("usr/share/terminfo/" + t, "/lib/terminfo/" + t)
    for m in MODULES:
        c.copy("modules/" + os.path.basename(m), f"/lib/modules/{version}/{m}")
    c.copy("modules/tq780_testport.ko", module)
    for name, path in helpers.items():
        c.elf(path, "bin/" + name)
    c.tree(os.path.join(here, "guest"), "vmtest")
    c.tree(os.path.join(here, "cases"), "vmtest/cases")
    c.copy("init", os.path.join(here, "guest/init"))
    out = os.path.join(args.work, "initramfs.cpio")
    with open(out, "wb") as f:
        f.write(c.bytes())
    return out


def build_helpers(args):
    """The small helpers the case scripts need that busybox lacks, built for the VM."""
    here = os.path.dirname(os.path.abspath(__file__))
    out = {}
    for src in ("repeat.c", "sig.c", "as.c"):
        name = "tq780-vm-" + src[:-2]
        path = os.path.join(args.work, name)
        subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-Werror", "-o", path,
                        os.path.join(here, "helpers", src)], check=True)
        out[name] = path
    return out


def run_group(args, vmlinux, initrd, group):
    # A socket's path has room for 107 bytes: a short folder of its own, whatever the tree's.
    sockets = tempfile.mkdtemp(prefix="tq780-vm-")
    lines = [vm.Line(os.path.join(sockets, n)) for n in ("kb", "ctl", "term")]
    console = os.path.join(args.work, f"{group}.console")
    terminal = Terminal()
    keyboard = Keyboard(terminal)

    def connected():
        vm.start_thread(keyboard.serve_keyboard, lines[0].conn)
        vm.start_thread(keyboard.serve_control, lines[1].conn)
        vm.start_thread(terminal.serve, lines[2].conn)

    start = time.monotonic()
    try:
        seconds = vm.run_qemu(vmlinux, initrd, lines, console, f"tq780.group={group}",
                              args.timeout, connected)
    except (subprocess.TimeoutExpired, OSError) as e:
        # The cases that ran are judged; the rest did not run to their end.
        print(f"kernel-test: group {group}: the VM did not end: {e}", flush=True)
        seconds = time.monotonic() - start
    finally:
        for line in lines:
            line.close()
        shutil.rmtree(sockets, ignore_errors=True)
    with open(console, errors="replace") as f:
        text = f.read()
    return cases.parse(text), keyboard, seconds, text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--timeout", type=int, default=300, help="seconds for one boot")
    ap.add_argument("groups", nargs="*")
    args = ap.parse_args()
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    # Two runs in one work folder would share the VM's console file, the module and the
    # initramfs: the second waits for the first.
    lock = open(os.path.join(args.work, "lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print(f"kernel-test: waiting for the other kernel test in {args.work}", flush=True)
        fcntl.flock(lock, fcntl.LOCK_EX)
    for old in os.listdir(args.work):
        if old.endswith((".console.failed", ".heard")):
            os.remove(os.path.join(args.work, old))
    here = os.path.dirname(os.path.abspath(__file__))
    groups = args.groups or sorted(g[:-3] for g in os.listdir(os.path.join(here, "cases"))
                                   if g.endswith(".sh"))

    start = time.monotonic()
    version = vm.find_kernel()
    vmlinux = vm.extract_vmlinux(version, args.work)
    module = vm.build_module(version, os.path.join(here, "module"), args.work)
    initrd = initramfs(args, version, module, build_helpers(args))
    print(f"kernel-test: kernel {version}, prepared in {time.monotonic() - start:.1f} s",
          flush=True)

    passed = failed = expected = 0
    for group in groups:
        results, keyboard, seconds, text = run_group(args, vmlinux, initrd, group)
        bad = cases.check(group, results, keyboard)
        unexpected = False
        for name, problems in bad:
            known = cases.EXPECTED_TO_FAIL.get((group, name))
            if known and problems:
                expected += 1
                print(f"kernel-test: {group}/{name}: failed, as expected ({known})")
                for p in problems:
                    print(f"    {p}")
                continue
            if known:
                problems = [f"passed: take it off cases.EXPECTED_TO_FAIL ({known})"]
            if problems:
                unexpected = True
                with open(os.path.join(args.work, f"{group}-{name}.heard"), "w") as f:
                    f.write(" ".join(f"{b:02X}" for b in keyboard.log(name)) + "\n")
                failed += 1
                print(f"kernel-test: {group}/{name}: FAILED")
                for p in problems:
                    print(f"    {p}")
            else:
                passed += 1
                print(f"kernel-test: {group}/{name}: ok")
        print(f"kernel-test: group {group}: {seconds:.1f} s of VM time", flush=True)
        if unexpected:
            shutil.copy(os.path.join(args.work, f"{group}.console"),
                        os.path.join(args.work, f"{group}.console.failed"))
            print(f"kernel-test: the VM's console: {args.work}/{group}.console.failed")
    print(f"kernel-test: {passed} passed, {expected} failed as expected, {failed} failed "
          f"({time.monotonic() - start:.0f} s in all)")
    # A run that checked nothing (a group with no table of checks) proves nothing.
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
