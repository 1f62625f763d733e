"""The terminal on the VM's serial line ttyS6, where the case script starts the console:
a pyte screen of 80 x 25 fed from the line, and the operator's keys typed into it. Every wait
is for a text on the screen (bounded, so that a console that never shows it fails the case)."""
import threading
import time

import pyte

WAIT = 120  # seconds: TCG on a busy machine is slow, a missing screen still ends the case


class Terminal:
    def __init__(self):
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.changed = threading.Condition()
        self.conn = None

    def serve(self, conn):
        self.conn = conn
        while True:
            data = conn.recv(4096)
            if not data:
                return
            with self.changed:
                self.stream.feed(data)
                self.changed.notify_all()

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, *texts):
        """The first of `texts` the screen shows."""
        deadline = time.monotonic() + WAIT
        with self.changed:
            while True:
                shown = [t for t in texts if t in self.text()]
                if shown:
                    return shown[0]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"the screen never showed {texts!r}:\n{self.text()}")
                self.changed.wait(left)

    def wait_gone(self, text):
        deadline = time.monotonic() + WAIT
        with self.changed:
            while text in self.text():
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"the screen kept {text!r}:\n{self.text()}")
                self.changed.wait(left)

    def type(self, keys):
        self.conn.sendall(keys.encode())

    def start_buzzer_on(self):
        """Main menu 2, the buzzer switched on: returns once its transfer has begun."""
        self.wait_for("[5]  QUIT")
        self.type("2")
        self.wait_for("***** KEY CONFIGURATION *****")
        self.type("1")
        self.wait_for("KEY BUZZER (1)ON or (2)OFF :")
        self.type("1\r")

    def key_configuration(self):
        """Main menu 2, the buzzer switched on, back, and quit: what the status line said."""
        self.wait_for("[5]  QUIT")
        self.type("2")
        self.wait_for("***** KEY CONFIGURATION *****")
        self.type("1")
        self.wait_for("KEY BUZZER (1)ON or (2)OFF :")
        self.type("1\r")
        # The screen is drawn in the terminal's order, not the program's: the status may come
        # after the prompt beside it.
        status = self.wait_for("STATUS: SET OK", "STATUS: SET FAIL")[len("STATUS: "):]
        self.wait_for("<Press any key to continue>")
        self.type(" ")
        # The same screen again, drawn anew: keys typed before it may be thrown away.
        self.wait_gone("<Press any key to continue>")
        self.wait_for("[3]  BACK TO MAIN MENU")
        self.type("3")
        self.wait_for("[5]  QUIT")
        self.type("5")
        self.wait_for("EXIT TQ780 PROGRAM ENVIRONMENT.")
        return status
