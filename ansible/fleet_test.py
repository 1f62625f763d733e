"""The collection's module with Debian's ansible-core against ten stations: each a network
namespace of its own with an sshd on its loopback only and its own simulated keyboard,
reached over SSH through that loopback (a ProxyCommand into the namespace). The first run
changes every station, the second none, check mode sends nothing, and a station whose keyboard
is absent fails with the program's message while the others succeed.

Needs root (namespaces); without it, or without ansible-playbook, sshd or socat, it is
skipped (exit 77)."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

HOSTS = 10
ABSENT = "h9"  # the station whose keyboard does not answer
SKIP = 77
TOOLS = ("ansible-playbook", "ssh", "ssh-keygen", "socat", "ip")
SSHD = "/usr/sbin/sshd"

LAYOUT = """format = "tq780-layout 1"
[settings]
buzzer = true
delay = 20
[[key]]
number = 1
codes = "1C F0 1C"
[[key]]
number = 2
text = "VOID{Enter}"
"""
# Three keys changed against LAYOUT.
CHANGED = LAYOUT.replace("1C F0 1C", "1B F0 1B") + """[[key]]
number = 3
codes = "32 F0 32"
[[key]]
number = 4
codes = "21 F0 21"
"""

PLAYBOOK = """---
- hosts: stations
  gather_facts: false
  vars:
    use_content: false
    force: false
  tasks:
    - tq780.station.layout:
        src: "{{ omit if use_content else layout_src }}"
        content: "{{ lookup('ansible.builtin.file', layout_src) if use_content else omit }}"
        link: sim
        force: "{{ force }}"
"""


class Fleet:
    def __init__(self, program_dir):
        self.dir = tempfile.mkdtemp(prefix="tq780-fleet-")
        os.chmod(self.dir, 0o755)
        self.namespaces = []
        self.sshd = []
        self.running = None  # the playbook in hand
        self.program_dir = program_dir

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def start(self):
        key = self.path("id")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                        self.path("host_key")], check=True)
        shutil.copy(key + ".pub", self.path("authorized_keys"))
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # sshd's privilege separation
        lines = ["[stations]"]
        for i in range(HOSTS):
            name = "h%d" % i
            home = self.path(name)
            os.makedirs(home)
            env = {
                "PATH": "%s:/usr/bin:/bin" % self.program_dir,
                "HOME": home,
                "XDG_STATE_HOME": os.path.join(home, "state"),
                "XDG_RUNTIME_DIR": home,
                "TQ780_SIM_STATE": os.path.join(home, "sim.json"),
                "TQ780_TRACE": os.path.join(home, "trace.txt"),
            }
            if name == ABSENT:
                env["TQ780_SIM_FAULTS"] = "absent"
            for variable in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if variable in os.environ:
                    env[variable] = os.environ[variable]
            config = os.path.join(home, "sshd_config")
            with open(config, "w") as f:
                f.write("ListenAddress 127.0.0.1:22\n"
                        "HostKey %s\n" % self.path("host_key") +
                        "AuthorizedKeysFile %s\n" % self.path("authorized_keys") +
                        "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                        "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                        "PidFile none\nSubsystem sftp internal-sftp\n"
                        "SetEnv %s\n" % " ".join("%s=%s" % kv for kv in env.items()))
            # A network namespace of sshd's own, made by unshare rather than `ip netns`, which
            # needs a mount namespace that a chroot (the clean root of CI) cannot give; the
            # shell execs sshd, so the process's id is sshd's and the namespace its.
            sshd = subprocess.Popen(
                ["unshare", "--net", "sh", "-c",
                 'ip link set lo up && exec "$0" -D -e -f "$1"', SSHD, config],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            self.sshd.append(sshd)
            self.wait_listening(sshd, name)
            ns = "/proc/%d/ns/net" % sshd.pid
            self.namespaces.append(os.readlink(ns))
            proxy = "nsenter --net=%s socat - TCP:127.0.0.1:22" % ns
            lines.append(
                "%s ansible_host=127.0.0.1 ansible_user=root ansible_ssh_private_key_file=%s "
                "ansible_ssh_common_args='-o ProxyCommand=\"%s\" -o StrictHostKeyChecking=no "
                "-o UserKnownHostsFile=/dev/null' "
                "ansible_remote_tmp=%s" % (name, key, proxy, os.path.join(home, "tmp")))
        with open(self.path("inventory"), "w") as f:
            f.write("\n".join(lines) + "\n")
        with open(self.path("playbook.yml"), "w") as f:
            f.write(PLAYBOOK)

    @staticmethod
    def wait_listening(sshd, name):
        """Until sshd says it listens (it logs that once its socket is bound), then its log
        is drained so that it never waits on a full pipe."""
        seen = []
        for line in sshd.stderr:
            seen.append(line)
            if line.startswith("Server listening on"):
                threading.Thread(target=lambda: sshd.stderr.read(), daemon=True).start()
                return
        raise RuntimeError("sshd of %s ended: %s" % (name, "".join(seen)))

    def stop(self):
        """Takes everything down; a second call finds nothing left."""
        if self.running:
            self.running.kill()
            self.running.wait()
            self.running = None
        sshds, self.sshd = self.sshd, []
        namespaces, self.namespaces = self.namespaces, []
        # A session sshd forked for a connection that is still open lives in its namespace:
        # found by it before the listeners go, ended with them; the namespaces go with the last.
        sessions = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) in (sshd.pid for sshd in sshds):
                continue
            try:
                if os.readlink("/proc/%s/ns/net" % entry) in namespaces:
                    sessions.append(int(entry))
            except OSError:
                pass
        for pid in sessions:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for sshd in sshds:
            sshd.send_signal(signal.SIGTERM)
        for sshd in sshds:
            try:
                sshd.wait(timeout=10)
            except subprocess.TimeoutExpired:
                sshd.kill()
                sshd.wait()
        shutil.rmtree(self.dir, True)

    def trace(self, name):
        try:
            with open(self.path(name, "trace.txt")) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def playbook(self, layout, *extra):
        with open(self.path("layout.toml"), "w") as f:
            f.write(layout)
        env = dict(os.environ)
        env.update({
            "ANSIBLE_COLLECTIONS_PATH": os.path.dirname(os.path.abspath(__file__)),
            "ANSIBLE_FORKS": str(HOSTS),
            "ANSIBLE_PIPELINING": "1",
            # Every station is 127.0.0.1:22 in its own namespace: a shared master connection
            # would reach the first one only, and would outlive the test.
            "ANSIBLE_SSH_ARGS": "-o ControlMaster=no",
            "ANSIBLE_HOST_KEY_CHECKING": "0",
            "ANSIBLE_NOCOLOR": "1",
            "ANSIBLE_LOCAL_TEMP": self.path("local-tmp"),
            "ANSIBLE_PYTHON_INTERPRETER": "/usr/bin/python3",
            "HOME": self.dir,
        })
        self.running = subprocess.Popen(
            ["ansible-playbook", "-i", self.path("inventory"), self.path("playbook.yml"),
             "-e", "layout_src=" + self.path("layout.toml")] + list(extra),
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        stdout, _ = self.running.communicate(timeout=300)
        self.running = None
        recap = {}
        for m in re.finditer(r"^(h\d+)\s*:\s*ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+"
                             r"failed=(\d+)", stdout, re.M):
            recap[m.group(1)] = {"ok": int(m.group(2)), "changed": int(m.group(3)),
                                 "unreachable": int(m.group(4)), "failed": int(m.group(5))}
        return stdout, recap


RUNNING = []  # the fleets set up, for a stop by signal


def stop_and_exit(*_):
    for fleet in RUNNING:
        fleet.stop()
    os._exit(143)


class FleetTest(unittest.TestCase):
    fleet = None

    @classmethod
    def setUpClass(cls):
        cls.fleet = Fleet(PROGRAM_DIR)
        RUNNING.append(cls.fleet)
        try:
            cls.fleet.start()
        except BaseException:
            cls.fleet.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.fleet.stop()

    def assertRecap(self, out, recap, changed, check=False):
        """check: check mode, which sends nothing, so an absent keyboard is not noticed."""
        self.assertEqual(len(recap), HOSTS, out)
        for name, r in recap.items():
            self.assertEqual(r["unreachable"], 0, out)
            if name == ABSENT and not check:
                self.assertEqual(r["failed"], 1, out)
            else:
                self.assertEqual((r["failed"], r["changed"]), (0, changed), name + "\n" + out)

    def test_runs_in_order(self):
        fleet = self.fleet
        healthy = ["h%d" % i for i in range(HOSTS) if "h%d" % i != ABSENT]

        # Check mode before anything was ever sent: every station would change, none is sent.
        out, recap = fleet.playbook(LAYOUT, "--check")
        self.assertRecap(out, recap, 1, check=True)
        for name in healthy:
            self.assertEqual(fleet.trace(name), "", name)

        out, recap = fleet.playbook(LAYOUT)
        self.assertRecap(out, recap, 1)
        m = re.search(r"fatal: \[%s\]: FAILED! => (.*)$" % ABSENT, out, re.M)
        self.assertIsNotNone(m, out)
        self.assertIn("not accepted by the simulated keyboard", m.group(1))
        first = {name: fleet.trace(name) for name in healthy}
        for name in healthy:
            self.assertIn("tx F1", first[name], name)

        # The ledger knows the layout: nothing is sent, nothing changes.
        out, recap = fleet.playbook(LAYOUT)
        self.assertRecap(out, recap, 0)
        for name in healthy:
            self.assertEqual(fleet.trace(name), first[name], name)

        # A change of three keys: check mode with diff shows them and sends nothing ...
        out, recap = fleet.playbook(CHANGED, "--check", "--diff")
        self.assertRecap(out, recap, 1, check=True)
        self.assertIn("key 1: codes 1C F0 1C -> 1B F0 1B", out)
        self.assertIn("key 4: codes none -> 21 F0 21", out)
        for name in healthy:
            self.assertEqual(fleet.trace(name), first[name], name)

        # ... and the run sends those three keys alone (the layout's text given this time).
        out, recap = fleet.playbook(CHANGED, "-e", '{"use_content": true}')
        self.assertRecap(out, recap, 1)
        for name in healthy:
            added = fleet.trace(name)[len(first[name]):]
            sent = re.findall(r"^tx (..)$", added, re.M)
            pages = {sent[i + 3] for i in range(len(sent) - 4)
                     if sent[i] == "F1" and sent[i + 4] == "F4"}
            # Pages 8..11 are keys 1..4; key 2 did not change, settings neither.
            self.assertEqual(pages, {"08", "0A", "0B"}, name + "\n" + added)

        # force sends everything again, whatever the ledger says.
        before = {name: fleet.trace(name) for name in healthy}
        out, recap = fleet.playbook(CHANGED, "-e", '{"force": true}')
        self.assertRecap(out, recap, 1)
        for name in healthy:
            added = fleet.trace(name)[len(before[name]):]
            self.assertEqual(added.count("cc A7"), 1, name)  # the mouse port off: a whole download
            self.assertIn("tx 5B", added, name)  # key 84's page


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: network namespaces need root")
        sys.exit(SKIP)
    missing = [t for t in TOOLS if not shutil.which(t)] + (
        [] if os.path.exists(SSHD) else [SSHD])
    if missing:
        print("skipped: missing " + " ".join(missing))
        sys.exit(SKIP)
    PROGRAM_DIR = os.path.dirname(os.path.abspath(sys.argv.pop(1)))
    # ctest's timeout ends a test with SIGTERM: the stations are still taken down.
    signal.signal(signal.SIGTERM, stop_and_exit)
    unittest.main()
