// Gives a borrowed keyboard port back to the system's keyboard driver on every way out:
// a normal exit, and the signals that end a program (Ctrl-C, SIGTERM, a crash).
#pragma once

#include <string>

namespace tq780 {

// Remembers that `driverControl` (a sysfs drvctl file) must be written `driver` when the
// program ends while the port is borrowed. One port at a time. When the port is still without
// a driver after that, `driverlessMark` is written (so that the next run takes the port) and
// the way to recover is said on standard error.
void RememberBorrowedPort(const std::string& driverControl, const std::string& driver,
                          const std::string& driverlessMark = "");
void ForgetBorrowedPort();

// The borrowed port's open device (-1: none) and whether a reply to the last byte sent is still
// due: the give-back waits it out first, so that atkbd's identity command does not meet it.
void SetBorrowedPortDevice(int fd);
void NoteBorrowedPortReplyDue(bool due);

// Writes the remembered driver back now; safe inside a signal handler.
void GiveBackBorrowedPort();

// Opens the mark of a port left without a driver for writing, made when missing, inside the
// lock folder checked on its descriptor. An existing one is opened without O_CREAT, which a
// sticky shared folder allows on another member's file. Safe inside a signal handler.
int OpenMark(const char* path);

}  // namespace tq780
