"""What each case of the kernel test must show: on the console (exit status, drivers, link
trace, the program's output, the case's own notes) and in the byte log of the test port's
keyboard. A check returns the list of what is wrong (empty: the case passed)."""
import re

ACK, RESEND = 0xFA, 0xFE


class Case:
    def __init__(self, name):
        self.name = name
        self.status = None
        self.drivers = {}
        self.trace = []  # (kind, byte)
        self.out = []
        self.more = []


def parse(text):
    """The cases of one boot's console, by name, and the port names ("kbd", "aux", "test")."""
    found, ports, case = {}, {}, None
    for line in text.splitlines():
        line = line.rstrip("\r")
        if not line.startswith("@@"):
            continue
        word, _, rest = line[2:].partition(" ")
        if word == "ports":
            ports = dict(p.split("=", 1) for p in rest.split())
        elif word == "case":
            case = found[rest] = Case(rest)
        elif case is None:
            continue
        elif word == "status":
            case.status = int(rest)
        elif word == "driver":
            port, _, drv = rest.partition(" ")
            case.drivers[port] = drv.strip()
        elif word == "trace":
            kind, _, b = rest.partition(" ")
            case.trace.append((kind, int(b, 16)))
        elif word == "out":
            case.out.append(rest)
        elif word == "more":
            case.more.append(rest)
        elif word == "end":
            case = None
    found["@ports"] = ports
    return found


def sent(case):
    return [b for kind, b in case.trace if kind == "tx"]


def text(case):
    return "\n".join(case.out)


def driver_is(port, want):
    def check(case, ports, log):
        name = ports.get(port, port)
        got = case.drivers.get(name)
        return [] if got == want else [f"{port} port ({name}) driven by {got!r}, not {want!r}"]
    return check


def status(want):
    def check(case, ports, log):
        ok = case.status == want if isinstance(want, int) else want(case.status)
        return [] if ok else [f"exit status {case.status}"]
    return check


def failed(case, ports, log):
    return [] if case.status not in (None, 0) else [f"exit status {case.status}, not a failure"]


def says(pattern):
    def check(case, ports, log):
        return [] if re.search(pattern, text(case)) else [f"output lacks /{pattern}/"]
    return check


def says_not(pattern):
    def check(case, ports, log):
        return [f"output has /{pattern}/"] if re.search(pattern, text(case)) else []
    return check


def note(pattern):
    def check(case, ports, log):
        more = "\n".join(case.more)
        return [] if re.search(pattern, more) else [f"notes lack /{pattern}/: {case.more}"]
    return check


def nothing_sent(case, ports, log):
    return [f"bytes went out: {case.trace[:8]}"] if case.trace else []


def trace_starts(*pairs):
    def check(case, ports, log):
        want = [(k, b) for k, b in pairs]
        got = case.trace[:len(want)]
        return [] if got == want else [f"trace starts {fmt(got)}, not {fmt(want)}"]
    return check


def all_accepted(case, ports, log):
    """Each byte sent was answered FA, and nothing timed out."""
    bad = [f"{k} {b:02X}" for k, b in case.trace if k == "to" or (k == "rx" and b != ACK
                                                                    and b not in (0xAA,))]
    return [f"not accepted: {bad[:6]}"] if bad else []


# atkbd taking a port: identity, then defaults, LEDs and repeat rate, then enable. (A keyboard
# left inside a packet answers the identity command with FA alone; atkbd then asks the LEDs
# once more.)
ATKBD = re.compile(r"F2 (?:F5 |ED [0-9A-F]{2} |F3 [0-9A-F]{2} )*F4 ?")


def heard_what_was_sent(case, ports, log):
    """The keyboard heard the link's bytes in order, with atkbd taking the port back between
    the transfers and at the end, and nothing else."""
    # atkbd's cleanup (F6) when the VM powers off, heard in the boot's last case.
    heard = re.sub(r"F6 $", "", hexs(log) + " ")
    probes = len(ATKBD.findall(heard))
    rest = ATKBD.sub("", heard).strip()
    tx = hexs(sent(case))
    if rest != tx:
        return [f"keyboard heard, besides atkbd, {rest[:60]}..., the link sent {tx[:60]}..."]
    if not re.search(ATKBD.pattern + "$", heard):
        return [f"atkbd did not take the port back at the end: {heard[-40:]}"]
    return [] if probes else ["atkbd never took the port back"]


def keys_in_trace(case, ports, log):
    """What the keyboard sent of its own is in the trace, as it came."""
    rx = hexs(b for kind, b in case.trace if kind == "rx")
    return [] if rx == "32 F0 32 32 F0 32" else [f"the trace's keyboard bytes are {rx!r}"]


def atkbd_takes(n):
    """atkbd took the port back `n` times: once per borrowing."""
    def check(case, ports, log):
        got = len(ATKBD.findall(re.sub(r"F6 $", "", hexs(log) + " ")))
        return [] if got == n else [f"atkbd took the port back {got} times, not {n}"]
    return check


def rate_kept(case, ports, log):
    """The rate set before (atkbd rounds the period to one the keyboard has) lasts."""
    rates = [line.split()[1:] for line in case.more]
    if len(rates) == 2 and rates[0] == rates[1] and rates[0][:1] == ["500"]:
        return []
    return [f"repeat rate {case.more}"]


def hexs(bs):
    return " ".join(f"{b:02X}" for b in bs)


def fmt(pairs):
    return ", ".join(f"{k} {b:02X}" for k, b in pairs)


# The QEMU keyboard: serio0 on atkbd, serio1 (the mouse) on psmouse.
KBD_BACK = [driver_is("kbd", "atkbd"), driver_is("aux", "psmouse")]
RESET_OK = [status(0), trace_starts(("tx", 0xFF), ("rx", ACK))] + KBD_BACK
TEST_BACK = [driver_is("test", "atkbd")]
DOWNLOAD_OK = [status(0), all_accepted, heard_what_was_sent] + TEST_BACK
DRIVERLESS_SAID = [says(r"left without a driver"), says(r"Replug the keyboard"),
                   says(r"echo -n atkbd > /sys/bus/serio/devices/\S+/drvctl")]


def back_by_itself(case, ports, log):
    """The test port was on atkbd again with no program running, before the guest stopped
    waiting (5 s). How long it took is printed, not bounded: on an idle machine the watcher
    gives it back in 0.1 to 0.7 s, and a loaded machine under emulation must not fail the case."""
    got = [int(m.group(1)) for m in map(re.compile(r"back_cs (\d+)").match, case.more) if m]
    if not got or got[0] >= 500:
        return [f"port not back on atkbd by itself ({got} cs)"]
    print(f"kernel-test: {case.name}: port back on atkbd {got[0] / 100:.2f} s after the kill")
    return []


def packets_whole(case, ports, log):
    """What the keyboard heard after the reset inside a packet starts a packet again (F1):
    the broken packet is sent anew from its start, not from the byte in hand. A failure
    instead must name the key."""
    if case.status not in (None, 0):
        return says(r"key \d+")(case, ports, log)
    # The keyboard's own count: the third byte of its 41st packet was met by the reset.
    packets, follow = 0, 0
    for i, b in enumerate(log):
        if follow:
            follow -= 1
            if follow == 2 and packets == 41:
                if i + 1 < len(log) and log[i + 1] == 0xF1:
                    return []
                after = hexs(log[i + 1:i + 6]) or "nothing"
                return [f"after the reset the keyboard heard {after}, not a new packet (F1 ...)"]
        elif b == 0xF1:
            packets, follow = packets + 1, 4
    return ["the keyboard never reached the packet met by the reset"]


def by_signal(sig):
    return [status(128 + sig), heard_what_was_sent] + TEST_BACK


CHECKS = {
    "access": {
        "udev_grants": [note(r"grant kbd tq780 .{5}w"), note(r"grant aux root .{5}-"),
                        note(r"grant auxnode root ")],
        "root_reset": RESET_OK,
        "member_reset_1": RESET_OK,
        "member_reset_2": RESET_OK,
        "member_reset_3": RESET_OK,
        "nonmember": [failed, nothing_sent, says(r"permission denied.*group tq780")] + KBD_BACK,
        "outsider_lock": [failed, says(r"Permission denied"),
                          note(r"lock root tq780 660 folder root tq780 3770")],
        "refused_frames": [failed, trace_starts(("tx", 0xF1), ("rx", RESEND))] + KBD_BACK,
        "mouse_port": [failed, nothing_sent, says(r"psmouse")] + KBD_BACK,
        "serial_port": [failed, nothing_sent, says(r"serio_raw does not drive this kind of port"),
                        says_not(r"no /dev/serio_rawN appeared"),
                        driver_is("serial", "atkbd")] + KBD_BACK,
        "raw_missing": [failed, nothing_sent, says(r"modprobe serio_raw")] + KBD_BACK,
        "already_raw": RESET_OK + [says(r"left on serio_raw.*back to atkbd after this transfer"),
                                   note(r"rawnode 10:\d+\b")],
        "repeat_rate": RESET_OK + [rate_kept],
    },
    "transfers": {
        "keymap": DOWNLOAD_OK,
        # A command borrows the port once for all of it: settings, type and keys.
        "toml": DOWNLOAD_OK + [atkbd_takes(1)],
        "keyboard_type": DOWNLOAD_OK,
        "manufacture": DOWNLOAD_OK,
        # FA and AA come in one read: both in the trace.
        "reset": [status(0), trace_starts(("tx", 0xFF), ("rx", ACK), ("rx", 0xAA)),
                  heard_what_was_sent]
        + TEST_BACK,
        "silent": [failed, driver_is("test", "")] + DRIVERLESS_SAID,
        "after_silent": DOWNLOAD_OK,
        "refusing": [failed, driver_is("test", "")] + DRIVERLESS_SAID,
        "after_refusing": DOWNLOAD_OK,
        "slow": [status(lambda s: s is not None)] + TEST_BACK,
        "key_table": DOWNLOAD_OK + [atkbd_takes(1)],
        "console_buzzer": DOWNLOAD_OK + [note(r"console SET_OK"),
                                         trace_starts(("tx", 0xF1), ("rx", ACK), ("tx", 0x00))],
        "station": DOWNLOAD_OK + [says(r"keyboard 1  ok"), says(r"1 keyboard: 1 programmed")],
        # Nothing is sent; the keys' bytes are in the trace as they came.
        "verify": [status(1), says(r"(?m)^key 5 ok$"),
                   says(r"(?m)^key 9 WRONG: sent 32 F0 32, the layout has 1C F0 1C$"),
                   says(r"1 of 2 wrong \(key 9\)"), heard_what_was_sent, keys_in_trace]
        + TEST_BACK,
        "reset_mid_packet": [packets_whole] + TEST_BACK,
    },
    "signals": {
        "sigterm": by_signal(15),
        "sigint": by_signal(2),
        "sighup": by_signal(1),
        "sigint_ignored": DOWNLOAD_OK,
        "two_at_once": DOWNLOAD_OK + [note(r"second status [1-9]"),
                                      note(r"second .*in use by tq780 \(process \d+\)")],
        # The key in hand is finished; the message says which keys went and which did not.
        "sigterm_toml": by_signal(15) + [says(r"stopped by SIGTERM"),
                                         says(r"keys? [\d, -]+ sent to"), says(r"not sent")],
        "sigkill_tq780": [status(128 + 9), back_by_itself] + TEST_BACK,
        "after_sigkill_tq780": DOWNLOAD_OK + [says_not(r"left on serio_raw")],
        "sigkill_console": [status(128 + 9), note(r"console \d+"), back_by_itself] + TEST_BACK,
        "after_sigkill_console": DOWNLOAD_OK + [says_not(r"left on serio_raw")],
    },
}

# Cases that show a fault not mended yet: their failure is reported and expected; once one
# passes, the run fails until its mark is taken away.
EXPECTED_TO_FAIL = {}


def check(group, results, keyboard):
    """(case, problems) for every case of the group, in the table's order."""
    ports = results.get("@ports", {})
    out = []
    if group not in CHECKS:
        return [("(group)", [f"no checks for the group {group}"])]
    for name, checks in CHECKS[group].items():
        case = results.get(name)
        if case is None or case.status is None:
            out.append((name, ["the case did not run to its end"]))
            continue
        log = keyboard.log(name)
        problems = [p for c in checks for p in c(case, ports, log)]
        out.append((name, problems))
    return out
