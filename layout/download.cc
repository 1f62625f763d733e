/*
 * Turns a layout into the list of keys to send. KeyIds gives each key the zero-based index of its
 * block's master, or a negative value outside a block, and both functions build their steps from
 * that through Sent.
 */
#include "layout/download.h"

#include <set>

namespace tq780::layout {

namespace {

KeyDownload Sent(const Layout& layout, const std::array<int, kKeyCount>& ids, int index) {
  const int id = ids[static_cast<size_t>(index)];
  KeyDownload step;
  step.key = index + 1;
  // With master 37 the id is 36, so key 30 (index 29) is emptied and key 37 is not.
  step.emptied = id >= 0 && id != index;
  if (!step.emptied) step.codes = layout.keys[static_cast<size_t>(index)].codes;
  return step;
}

}  // namespace

std::vector<KeyDownload> DownloadAll(const Layout& layout) {
  const std::array<int, kKeyCount> ids = KeyIds(layout);
  std::vector<KeyDownload> steps;
  for (int index = 0; index < kKeyCount; ++index) steps.push_back(Sent(layout, ids, index));
  return steps;
}

std::vector<KeyDownload> DownloadKeys(const Layout& layout, const std::vector<int>& keys) {
  const std::array<int, kKeyCount> ids = KeyIds(layout);
  std::vector<KeyDownload> steps;
  std::set<int> sent;
  for (int number : keys) {
    if (number < 1 || number > kKeyCount) continue;
    // The key the tool points the control at: the block's master, or the key itself.
    const int id = ids[static_cast<size_t>(number - 1)];
    const int selected = id >= 0 ? id + 1 : number;
    for (int index = 0; index < kKeyCount; ++index) {
      // The first test finds the keys of a block; the second finds a lone key, whose id is
      // negative.
      if (ids[static_cast<size_t>(index)] + 1 != selected && index + 1 != selected) continue;
      if (!sent.insert(index).second) continue;
      steps.push_back(Sent(layout, ids, index));
    }
  }
  return steps;
}

}  // namespace tq780::layout
