// Gives a borrowed keyboard port back to the system's keyboard driver on every way out:
// a normal exit, and the signals that end a program (Ctrl-C, SIGTERM, a crash).
#pragma once

#include <string>

namespace tq780 {

// Remembers that `driverControl` (a sysfs drvctl file) must be written `driver` when the
// program ends while the port is borrowed. One port at a time.
void RememberBorrowedPort(const std::string& driverControl, const std::string& driver);
void ForgetBorrowedPort();

// Writes the remembered driver back now; safe inside a signal handler.
void GiveBackBorrowedPort();

}  // namespace tq780
