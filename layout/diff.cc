/*
 * Compares two layouts into a LayoutDiff whose before and after values are already text; DiffLines
 * turns that into lines to read and DiffJson into JSON. Settings come first in a fixed order, then
 * keys by number, and whatever is equal leaves no entry.
 */
#include "layout/diff.h"

#include "layout/text_codes.h"

namespace tq780::layout {

namespace {

std::string OnOff(const std::optional<bool>& value) {
  return value ? (*value ? "on" : "off") : "none";
}

std::string Number(const std::optional<int>& value) {
  return value ? std::to_string(*value) : "none";
}

std::string Type(const std::optional<KeyboardType>& value) {
  return value ? std::string(KeyboardTypeName(*value)) : "none";
}

// Escapes the label so that a line break in it cannot split the output line, and a quote in it
// cannot be taken for its end.
std::string Quoted(const std::string& label) {
  std::string out = "\"";
  for (char c : label) {
    if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

std::string Codes(const std::vector<uint8_t>& codes) {
  return codes.empty() ? "none" : CodesToHex(codes);
}

}  // namespace

LayoutDiff DiffLayouts(const Layout& a, const Layout& b) {
  LayoutDiff diff;
  auto setting = [&diff](const char* name, std::string before, std::string after) {
    // Compares the rendered texts, so unset against off counts as a change: "none" is not "off".
    if (before != after) diff.settings.push_back({name, std::move(before), std::move(after)});
  };
  const Settings& sa = a.settings;
  const Settings& sb = b.settings;
  setting("buzzer", OnOff(sa.buzzer), OnOff(sb.buzzer));
  setting("delay", Number(sa.delay), Number(sb.delay));
  setting("msr-sentinels", OnOff(sa.msr_sentinels), OnOff(sb.msr_sentinels));
  setting("msr-cr", OnOff(sa.msr_cr), OnOff(sb.msr_cr));
  setting("type", Type(sa.type), Type(sb.type));
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& ka = a.key(n);
    const Key& kb = b.key(n);
    KeyChange change{n, {}};
    if (ka.codes != kb.codes) change.changes.push_back({"codes", Codes(ka.codes), Codes(kb.codes)});
    // The label goes in raw; DiffLines quotes it for its own output, and DiffJson leaves the
    // escaping to the JSON library.
    if (ka.label != kb.label) change.changes.push_back({"label", ka.label, kb.label});
    if (ka.block != kb.block) {
      change.changes.push_back(
          {"block", std::string(BlockName(ka.block)), std::string(BlockName(kb.block))});
    }
    // A key that is equal in codes, label and block is dropped here, which is what lets same()
    // test for empty lists.
    if (!change.changes.empty()) diff.keys.push_back(std::move(change));
  }
  return diff;
}

std::vector<std::string> DiffLines(const LayoutDiff& diff) {
  std::vector<std::string> lines;
  for (const Change& c : diff.settings)
    lines.push_back(c.what + ": " + c.before + " -> " + c.after);
  for (const KeyChange& k : diff.keys) {
    std::string line = "key " + std::to_string(k.key) + ": ";
    for (std::size_t i = 0; i < k.changes.size(); ++i) {
      const Change& c = k.changes[i];
      const bool label = c.what == "label";
      line += (i ? "; " : "") + c.what + " " + (label ? Quoted(c.before) : c.before) + " -> " +
              (label ? Quoted(c.after) : c.after);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

nlohmann::json DiffJson(const LayoutDiff& diff) {
  nlohmann::json settings = nlohmann::json::array();
  for (const Change& c : diff.settings)
    settings.push_back({{"setting", c.what}, {"before", c.before}, {"after", c.after}});
  nlohmann::json keys = nlohmann::json::array();
  for (const KeyChange& k : diff.keys) {
    nlohmann::json entry = {{"key", k.key}};
    // The kind of change becomes the member name. This loses nothing, as DiffLayouts adds each
    // kind at most once per key.
    for (const Change& c : k.changes) entry[c.what] = {{"before", c.before}, {"after", c.after}};
    keys.push_back(std::move(entry));
  }
  return {{"settings", settings}, {"keys", keys}};
}

}  // namespace tq780::layout
