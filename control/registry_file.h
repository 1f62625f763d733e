// The registry of classes: one JSON file that registration writes and hosts read to find a
// class's library. Its path is $TQ780_REGISTRY, else $XDG_CONFIG_HOME/tq780/registry.json,
// else ~/.config/tq780/registry.json.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tq780::control {

std::string RegistryPath();

// A missing file reads as an empty registry; a file that is not a JSON object reads as
// nothing, with `error` naming it.
std::optional<nlohmann::json> ReadRegistry(const std::string& path, std::string* error);

// Writes a new file beside the old one and renames it over, making the folder first.
bool WriteRegistry(const std::string& path, const nlohmann::json& registry, std::string* error);

}  // namespace tq780::control
