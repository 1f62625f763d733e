// How two layouts differ, whatever files they came from: each key whose codes, label or
// block differ, and each setting that one has and the other has not or has otherwise.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace tq780::layout {

struct Change {
  std::string what;           // "codes", "label", "block"; a setting's name ("buzzer", "delay", ..)
  std::string before, after;  // "none" for a setting not set or no codes; a label as it is
};

struct KeyChange {
  int key = 0;
  std::vector<Change> changes;
};

struct LayoutDiff {
  std::vector<Change> settings;
  std::vector<KeyChange> keys;
  bool same() const { return settings.empty() && keys.empty(); }
};

LayoutDiff DiffLayouts(const Layout& a, const Layout& b);

// One line per setting ("buzzer: on -> off") and per key ("key 5: codes 1C -> 1B; label
// "Tax" -> "VAT").
std::vector<std::string> DiffLines(const LayoutDiff& diff);

// {"settings": [{"setting", "before", "after"}], "keys": [{"key", "codes": {"before",
// "after"}, ..}]}
nlohmann::json DiffJson(const LayoutDiff& diff);

}  // namespace tq780::layout
