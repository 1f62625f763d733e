/*
 * Converts between a key map image and a Layout, and words what the image cannot hold. Both
 * directions walk keys 1 to 84 with key n's record at (n - 1) * 65, the count in its first byte
 * and the codes after it. Reading stops at the first fault with a message; writing goes on and
 * collects the lost parts, whose key lists KeysText shortens to ranges.
 */
#include "layout/key_map.h"

#include <algorithm>

#include "layout/download.h"

namespace tq780::layout {

namespace {

constexpr size_t kRecord = kKeyMapRecordSize;

std::string SettingNames(const Settings& s) {
  std::string names;
  auto add = [&names](bool given, const char* name) {
    if (given) names += (names.empty() ? "" : ", ") + std::string(name);
  };
  add(s.buzzer.has_value(), "buzzer");
  add(s.delay.has_value(), "delay");
  add(s.msr_sentinels.has_value(), "msr-sentinels");
  add(s.msr_cr.has_value(), "msr-cr");
  add(s.type.has_value(), "type");
  return names;
}

}  // namespace

std::string KeysText(const std::vector<int>& keys) {
  std::string text;
  for (size_t i = 0; i < keys.size();) {
    // j runs to the last number of a run: for 3, 10, 11, 12 the second pass starts at i = 1, stops
    // at j = 3 and adds "10-12".
    size_t j = i;
    while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(keys[i]);
    if (j > i) text += "-" + std::to_string(keys[j]);
    i = j + 1;
  }
  return (keys.size() == 1 ? "key " : "keys ") + text;
}

std::string KeyMapToLayout(const KeyMapImage& image, Layout* layout) {
  // Filled aside and copied to *layout at the end, so a refused image leaves the caller's layout
  // as it was.
  Layout out;
  for (int n = 1; n <= kKeyCount; ++n) {
    const size_t at = static_cast<size_t>(n - 1) * kRecord;
    const int count = image[at];
    if (count > kMaxCodes) {
      return "key " + std::to_string(n) + " has a code count of " + std::to_string(count) +
             ", above 64";
    }
    out.key(n).codes.assign(image.begin() + static_cast<long>(at + 1),
                            image.begin() + static_cast<long>(at + 1 + static_cast<size_t>(count)));
  }
  // Counts first: a file that is no key map at all is told by them.
  for (int n = 1; n <= kKeyCount; ++n) {
    const size_t at = static_cast<size_t>(n - 1) * kRecord;
    if (const int j = FirstUnholdableCode(out.key(n).codes); j >= 0) {
      // The byte is counted from 1: for key 2 and j = 0, at is 65 and the message says byte 67,
      // just after the count at byte 66.
      return UnholdableCodeMessage(n, j) + " (byte " +
             std::to_string(at + 2 + static_cast<size_t>(j)) + " of the file)";
    }
  }
  *layout = out;
  return {};
}

KeyMapImage LayoutToKeyMap(const Layout& layout, std::string* dropped) {
  KeyMapImage image{};
  std::vector<int> labels, blocks, emptied;
  // Each key as the layout's download sends it: a merged block sends the keys it covers
  // empty, so a key map that kept their codes would program another keyboard.
  const std::vector<KeyDownload> sent = DownloadAll(layout);
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& key = layout.key(n);
    const std::vector<uint8_t>& codes = sent[static_cast<size_t>(n - 1)].codes;
    // Compared by size, so a covered key that had no codes anyway is not reported as a loss.
    if (codes.size() != key.codes.size()) emptied.push_back(n);
    const size_t at = static_cast<size_t>(n - 1) * kRecord;
    // Cut to 64 so that the codes cannot run into the next key's record.
    const size_t count = std::min<size_t>(codes.size(), kMaxCodes);
    image[at] = static_cast<uint8_t>(count);
    for (size_t j = 0; j < count; ++j) image[at + 1 + j] = codes[j];
    if (key.label != DefaultLabel(n)) labels.push_back(n);
    if (key.block != Block::k1x1) blocks.push_back(n);
  }
  std::string what;
  auto add = [&what](const std::string& part) {
    if (!what.empty()) what += ", ";
    what += part;
  };
  if (!labels.empty()) add("labels (" + KeysText(labels) + ")");
  if (!blocks.empty()) add("merged keys (" + KeysText(blocks) + ")");
  if (!emptied.empty())
    add("codes of keys their merged key sends empty (" + KeysText(emptied) + ")");
  if (const std::string settings = SettingNames(layout.settings); !settings.empty())
    add("settings (" + settings + ")");
  if (dropped) *dropped = what;
  return image;
}

}  // namespace tq780::layout
