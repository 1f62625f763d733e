"""The keyboard of the VM's test port, on the host behind the VM's serial line ttyS4, and the
control line over which the case script tells it what to be.

It answers as a keyboard that accepts every byte: FA, with FA AB 83 for the identity command
F2 and FA AA for the reset FF (in one write, as a keyboard's AA follows its FA on the wire);
the bytes inside a programming packet (F1 and the next four) and the parameter of ED and F3
get only FA. Modes: answer, silent (no reply), refusing (FE to every byte), slow (each reply
80 ms late, past the link's longest wait).

Control commands, one line each, each answered with one line:
  case NAME MODE   a new case: its byte log starts empty  -> ok
  mode MODE        -> ok
  at N             -> at, once N bytes have come in this case
  plug             the keyboard sends AA, as one plugged in does  -> ok
  keys HEX..       the keyboard sends these bytes, as a programmed key does when pressed  -> ok
  reset_in K       the K-th programming packet of the case is met by a reset: its third
                   byte is answered AA instead of FA and the packet is forgotten  -> ok
  console          the operator's round on the console's terminal  -> what its status said
  console_start    the keyboard goes silent and the console is asked to switch the buzzer
                   on, so that its transfer keeps retrying  -> the case's byte count then
"""
import threading
import time

SLOW = 0.080


class Keyboard:
    def __init__(self, terminal=None):
        self.terminal = terminal
        self.lock = threading.Condition()
        self.mode = "answer"
        self.case = "boot"
        self.logs = {"boot": []}
        self.kb = None
        self.follow = 0  # bytes still to come of a packet or a command's parameter
        self.packets = 0  # programming packets begun in this case
        self.reset_in = 0  # the packet whose third byte is met by a reset (0: none)

    def log(self, name):
        with self.lock:
            return list(self.logs.get(name, []))

    def reply(self, b):
        if self.mode == "silent":
            return b""
        if self.mode == "refusing":
            return b"\xfe"
        if self.follow:
            self.follow -= 1
            if self.follow == 2 and self.packets == self.reset_in:
                # Power dipped: the keyboard restarts and knows nothing of the packet.
                self.follow = 0
                self.reset_in = 0
                return b"\xaa"
            return b"\xfa"
        if b == 0xF1:
            self.packets += 1
            self.follow = 4
        elif b in (0xED, 0xF3):
            self.follow = 1
        elif b == 0xF2:
            return b"\xfa\xab\x83"
        elif b == 0xFF:
            return b"\xfa\xaa"
        return b"\xfa"

    def serve_keyboard(self, conn):
        self.kb = conn
        while True:
            data = conn.recv(256)
            if not data:
                return
            for b in data:
                with self.lock:
                    self.logs[self.case].append(b)
                    out = self.reply(b)
                    slow = self.mode == "slow"
                    self.lock.notify_all()
                if out and slow:
                    threading.Timer(SLOW, conn.sendall, (out,)).start()
                elif out:
                    conn.sendall(out)

    def serve_control(self, conn):
        f = conn.makefile("rwb", buffering=0)
        for raw in f:
            words = raw.decode(errors="replace").split()
            if not words:
                continue
            answer = "ok"
            with self.lock:
                if words[0] == "case":
                    self.case, self.mode, self.follow = words[1], words[2], 0
                    self.packets = self.reset_in = 0
                    self.logs[self.case] = []
                elif words[0] == "reset_in":
                    self.reset_in = int(words[1])
                elif words[0] == "console_start":
                    self.mode = "silent"
                    answer = str(len(self.logs[self.case]))
                elif words[0] == "mode":
                    self.mode, self.follow = words[1], 0
                elif words[0] == "at":
                    n = int(words[1])
                    deadline = time.monotonic() + 120
                    while len(self.logs[self.case]) < n and time.monotonic() < deadline:
                        self.lock.wait(1)
                    answer = "at" if len(self.logs[self.case]) >= n else "never"
            if words[0] == "plug" and self.kb:
                self.kb.sendall(b"\xaa")
            if words[0] == "keys" and self.kb:
                self.kb.sendall(bytes(int(w, 16) for w in words[1:]))
            if words[0] in ("console", "console_start"):
                try:
                    if words[0] == "console":
                        answer = self.terminal.key_configuration().replace(" ", "_")
                    else:
                        self.terminal.start_buzzer_on()
                except TimeoutError as e:
                    print(f"kernel-test: {e}", flush=True)
                    answer = "no_screen"
            f.write((answer + "\n").encode())
