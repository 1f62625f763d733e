// A real keyboard through Linux's raw serio driver (TQ780_LINK=serio:NAME): the port is
// borrowed from the keyboard driver for the length of one connection.
#pragma once

#include <memory>
#include <string>

#include "lnkdrv/link_backend.h"

namespace tq780::lnk {

std::unique_ptr<Connection> OpenSerioConnection(std::string* error);

}  // namespace tq780::lnk
