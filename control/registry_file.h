// The registry of classes: one JSON file that registration writes and hosts read to find a
// class's library. Its path is $TQ780_REGISTRY, else $XDG_CONFIG_HOME/tq780/registry.json,
// else ~/.config/tq780/registry.json.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tq780::control {

std::string RegistryPath();

// What a registry may be: a few levels of objects in a file of some kilobytes. A file beyond
// either is no registry of ours and is refused, never written back.
inline constexpr std::size_t kMaxRegistryBytes = 4u << 20;
inline constexpr int kMaxRegistryDepth = 64;

// The deepest nesting of objects and lists in JSON `text` (0 for a bare value).
int NestingDepth(std::string_view text);

// A missing file reads as an empty registry; a file that is not a JSON object, is not a
// regular file, or is larger or deeper than the bounds above reads as nothing, with `error`
// naming it.
std::optional<nlohmann::json> ReadRegistry(const std::string& path, std::string* error);

// Why a host must not trust `path` (the registry, or a library it names): "" when only root
// and the file's owner, who must be root or this user, can change the file or any folder
// on its way (a sticky folder such as /tmp counts as safe: others cannot replace what is
// in it). Links are followed, and the folders of the link itself are checked too.
std::string UntrustedReason(const std::string& path);

// Writes a new file beside the old one and renames it over, making the folder first.
bool WriteRegistry(const std::string& path, const nlohmann::json& registry, std::string* error);

}  // namespace tq780::control
