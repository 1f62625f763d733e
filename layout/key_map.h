// The console's key map file as a layout: 84 records of 65 bytes, the code count and up to
// 64 codes of each key. Labels, blocks and settings have no place in it.
#pragma once

#include <string>
#include <vector>

#include "layout/key_map_file.h"
#include "layout/layout.h"

namespace tq780::layout {

// The layout of a key map image; a message naming the key when a count stands above 64.
std::string KeyMapToLayout(const KeyMapImage& image, Layout* layout);

// The key map image of a layout. What it cannot hold (labels, blocks, settings) is dropped;
// *dropped says what and on which keys, when anything was: "labels (keys 3, 10-12)".
// "key 5", "keys 1-3, 9", of keys in ascending order.
std::string KeysText(const std::vector<int>& keys);

KeyMapImage LayoutToKeyMap(const Layout& layout, std::string* dropped);

}  // namespace tq780::layout
