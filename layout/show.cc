/*
 * Renders a layout in two forms from the same data: a padded text table and a JSON value. Both ask
 * CoveredBy which keys lie under another key's block. The table leaves out default keys that no
 * block covers, while the JSON lists every key. Only the table passes labels through Printable;
 * the JSON holds them as they are.
 */
#include "layout/show.h"

#include "layout/strokes.h"
#include "layout/text_codes.h"
#include "protocol/printable.h"

namespace tq780::layout {

namespace {

// A label on one line of the table, with nothing in it a terminal would act on: a line end
// shows as \n, the rest as Printable shows it.
std::string OneLine(const std::string& label) {
  std::string out;
  std::size_t start = 0;
  // Cut at each '\n' so that Printable never sees one: a label of "Cash", a line end and "Out"
  // shows as Cash\nOut on one line.
  for (std::size_t end; (end = label.find('\n', start)) != std::string::npos; start = end + 1)
    out += Printable(std::string_view(label).substr(start, end - start)) + "\\n";
  return out + Printable(std::string_view(label).substr(start));
}

std::string Pad(std::string text, size_t width) {
  size_t shown = 0;  // characters, not bytes
  // UTF-8 continuation bytes add 0, so "é" counts as one column although it has two bytes. Text
  // wider than the column is not cut; it pushes the rest of the line to the right.
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

}  // namespace

std::string LayoutTable(const Layout& layout) {
  std::string out = "codepage " + layout.codepage + "\n";
  const Settings& s = layout.settings;
  auto onoff = [](bool on) { return on ? "on" : "off"; };
  // Tests whether the setting is present, not its value: a buzzer set to false still prints
  // "buzzer off".
  if (s.buzzer) out += std::string("buzzer ") + onoff(*s.buzzer) + "\n";
  if (s.delay) out += "delay " + std::to_string(*s.delay) + "\n";
  if (s.msr_sentinels) out += std::string("msr-sentinels ") + onoff(*s.msr_sentinels) + "\n";
  if (s.msr_cr) out += std::string("msr-cr ") + onoff(*s.msr_cr) + "\n";
  if (s.type) out += "type " + std::string(KeyboardTypeName(*s.type)) + "\n";
  out += "\n" + Pad("key", 5) + Pad("label", 22) + Pad("block", 8) + "codes / strokes\n";
  const std::array<int, kKeyCount> by = CoveredBy(layout);
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& key = layout.key(n);
    // The array starts at index 0 for key 1. Its values are key numbers, with 0 for a key that no
    // block covers.
    const int cover = by[static_cast<size_t>(n - 1)];
    // A default key under a block is still listed, so that the reader sees where it went.
    if (IsDefaultKey(key, n) && cover == 0) continue;
    const std::string block =
        cover ? "in " + std::to_string(cover) : std::string(BlockName(key.block));
    out += Pad(std::to_string(n), 5) + Pad(OneLine(key.label), 22) + Pad(block, 8) +
           CodesToHex(key.codes) + "\n";
    // 35 is 5 + 22 + 8, the widths of the columns before, so the names stand under the codes.
    if (!key.codes.empty()) out += std::string(35, ' ') + JoinedStrokeNames(key.codes) + "\n";
  }
  return out;
}

nlohmann::json LayoutJson(const Layout& layout) {
  // Made an object from the start, so a layout without settings gives {} and not null.
  nlohmann::json settings = nlohmann::json::object();
  const Settings& s = layout.settings;
  if (s.buzzer) settings["buzzer"] = *s.buzzer;
  if (s.delay) settings["delay"] = *s.delay;
  if (s.msr_sentinels) settings["msr-sentinels"] = *s.msr_sentinels;
  if (s.msr_cr) settings["msr-cr"] = *s.msr_cr;
  if (s.type) settings["type"] = std::string(KeyboardTypeName(*s.type));
  nlohmann::json keys = nlohmann::json::array();
  const std::array<int, kKeyCount> by = CoveredBy(layout);
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& key = layout.key(n);
    nlohmann::json entry = {{"key", n},
                            {"label", key.label},
                            {"block", std::string(BlockName(key.block))},
                            {"codes", CodesToHex(key.codes)},
                            {"strokes", StrokeNameList(key.codes)}};
    // Present only for a covered key; a script tests for the field itself.
    if (by[static_cast<size_t>(n - 1)]) entry["covered_by"] = by[static_cast<size_t>(n - 1)];
    keys.push_back(std::move(entry));
  }
  return {{"codepage", layout.codepage}, {"settings", settings}, {"keys", keys}};
}

}  // namespace tq780::layout
