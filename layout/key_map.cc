#include "layout/key_map.h"

namespace tq780::layout {

namespace {

constexpr size_t kRecord = console::kKeyMapRecordSize;

bool AnySetting(const Settings& s) {
  return s.buzzer || s.delay || s.msr_sentinels || s.msr_cr || s.type;
}

}  // namespace

std::string KeyMapToLayout(const console::KeyMapImage& image, Layout* layout) {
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
  *layout = out;
  return {};
}

console::KeyMapImage LayoutToKeyMap(const Layout& layout, std::string* dropped) {
  console::KeyMapImage image{};
  bool labels = false;
  bool blocks = false;
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& key = layout.key(n);
    const size_t at = static_cast<size_t>(n - 1) * kRecord;
    const size_t count = std::min<size_t>(key.codes.size(), kMaxCodes);
    image[at] = static_cast<uint8_t>(count);
    for (size_t j = 0; j < count; ++j) image[at + 1 + j] = key.codes[j];
    labels = labels || key.label != DefaultLabel(n);
    blocks = blocks || key.block != Block::k1x1;
  }
  std::string what;
  auto add = [&what](const char* part) {
    if (!what.empty()) what += ", ";
    what += part;
  };
  if (labels) add("labels");
  if (blocks) add("merged keys");
  if (AnySetting(layout.settings)) add("settings");
  if (dropped) *dropped = what;
  return image;
}

}  // namespace tq780::layout
