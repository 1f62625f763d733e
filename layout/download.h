// What a download of a layout sends, key by key, as the tool's Download sends it: a key of
// a merged block other than its master goes out empty, the master carries the block's codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace tq780::layout {

struct KeyDownload {
  int key = 0;                 // 1..84
  std::vector<uint8_t> codes;  // the key-code string sent, without its end marker
  bool emptied = false;        // a key of a block that is not its master
  bool operator==(const KeyDownload&) const = default;
};

// Every key, 1 to 84 in order (the tool with no key selected).
std::vector<KeyDownload> DownloadAll(const Layout& layout);

// The keys as the tool downloads a selected key: the key's block (every key of it, in key
// number order) or the key alone. For several keys, each in the order given; a key whose
// block went out already adds nothing. Numbers outside 1..84 are left out.
std::vector<KeyDownload> DownloadKeys(const Layout& layout, const std::vector<int>& keys);

}  // namespace tq780::layout
