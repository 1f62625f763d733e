// The one table of keyboard links, for every program of the suite: "sim" the simulated
// keyboard (configured by TQ780_SIM_STATE, TQ780_SIM_FAULTS and the trace), "serio:NAME" a
// real keyboard on a Linux serio port. Which one is used comes from device/link_config.h.
#pragma once

#include <memory>
#include <string>

#include "device/link.h"

namespace tq780 {

struct LinkChoice {
  std::unique_ptr<Link> link;  // null when nothing could be opened
  std::string error;           // why not
};

// What a link value names, without opening anything.
struct LinkFacts {
  std::string name;   // as Link::name; the value itself when it names no link
  bool real = false;  // as Link::real
};

// The accepted link values, for messages.
std::string AcceptedLinkValues();

// The link a value names. A real port is checked but not borrowed: that happens for each
// transfer. `origin` names who chose the value in the link's own errors (as
// LinkSetting::origin); empty: the value alone. With TQ780_TRACE (or TQ780_SIM_TRACE) set,
// every event of the link goes to that file.
LinkChoice OpenLink(const std::string& value, const std::string& origin = "");

// What the operator is shown for a value ("simulated keyboard", "serio0") and whether it is
// a real keyboard, before anything is opened or checked.
LinkFacts DescribeLink(const std::string& value);

// The link chosen as ResolveLink(nothing) says: TQ780_LINK, the configuration files, "sim".
LinkChoice OpenLinkFromEnv();

// The simulated keyboard alone, from the TQ780_SIM_* variables.
LinkChoice OpenSimFromEnv();

// Path of the state file: TQ780_SIM_STATE when set (empty: memory only), else
// DefaultSimStatePath(), whose folder it makes; a symbolic link is followed to its target.
std::string SimStatePath();
// $XDG_STATE_HOME/tq780/sim-keyboard.json (or ~/.local/state/..., the home being HOME or,
// unset, the account's), whatever TQ780_SIM_STATE says; nothing is made. Empty when there is
// no home at all.
std::string DefaultSimStatePath();

}  // namespace tq780
