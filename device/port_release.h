// Giving an abandoned keyboard port back to the system's keyboard driver where only
// async-signal-safe calls may be made (the port's watcher, forked from a program that may run
// threads): everything it needs is prepared beforehand in plain buffers.
#pragma once

#include <string>

namespace tq780 {

struct PortRelease {
  char control[4096];     // the port's sysfs drvctl file
  char driverLink[4096];  // its sysfs `driver` link
  char lock[4096];        // the keyboard's lock file
  char mark[4096];        // the mark of a port left without a driver
  char driver[64];        // the driver to give the port back to
  char stranded[8192];    // what to say when the port is left without a driver
};

// Fills `out`; false when a path does not fit.
bool PreparePortRelease(const std::string& control, const std::string& lock,
                        const std::string& mark, const std::string& driver,
                        const std::string& stranded, PortRelease* out);

// When nobody holds the keyboard's lock and the port is still on serio_raw (or without a
// driver), writes the driver back, once more when it could not take the port, and else
// writes the mark and says on standard error how to recover. Only async-signal-safe calls.
void ReleaseAbandonedPort(const PortRelease& release);

// Opens the mark of a port left without a driver for writing, made when missing, inside the
// lock folder checked on its descriptor. An existing one is opened without O_CREAT, which a
// sticky shared folder allows on another member's file. Safe inside a signal handler.
int OpenMark(const char* path);

}  // namespace tq780
