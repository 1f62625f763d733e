// Where the keyboard link is chosen: a program's own option, TQ780_LINK, the user's
// configuration file, the system's, and otherwise the simulated keyboard.
#pragma once

#include <optional>
#include <string>

namespace tq780 {

struct LinkSetting {
  std::string value;   // "sim", "serio:serio0"
  std::string origin;  // who chose it, for messages: "TQ780_LINK=sim", "FILE: link = ...", ""
};

// The link value: `override` (a command line's --link) > TQ780_LINK > the user's file > the
// system's file > "sim". A file that cannot be read or parsed is an error naming the file
// and the line; nothing is returned then.
std::optional<LinkSetting> ResolveLink(const std::optional<std::string>& override,
                                       std::string* error);
// The same as a plain value; "" with `error` set when it fails.
std::string ResolveLinkValue(const std::optional<std::string>& override, std::string* error);

// $XDG_CONFIG_HOME/tq780/tq780.toml, or ~/.config/tq780/tq780.toml.
std::string UserConfigPath();
// /etc/tq780/tq780.toml; TQ780_ETC moves /etc (for tests).
std::string SystemConfigPath();

// The `link` of one configuration file: nothing when the file does not exist or sets no
// link. `error` is set (and nothing returned) when it exists but is not good.
std::optional<std::string> ReadLinkFromFile(const std::string& path, std::string* error);

}  // namespace tq780
