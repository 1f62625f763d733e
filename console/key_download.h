// Download of the key map to the keyboard: the key-code strings of all 84 keys or of the
// selected key, as key-code packets, with the key in progress on row 23 and the result in
// the status message field.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "console/console.h"
#include "console/editor.h"

namespace tq780::console {

enum class DownloadScope { kAllKeys, kSelectedKey };

struct KeyTransfer {
  bool portOpened = true;  // false: the port could not be borrowed, nothing was sent
  std::string portError;
  int failedKey = 0;  // the key a byte of which was never acknowledged; 0 when none
  bool ok() const { return portOpened && failedKey == 0; }
};

// The transfer of a download without its screen: controller command D1, then the keys in
// the given order, each as its key-code packets; stops after the first key a byte of which
// was never acknowledged. Counts above 64 are cut to 64 in the key map, and a key with
// fewer codes gets the end marker stored after its last code. `onKey` runs before each key.
// Leaves the link-fail flag as the transfer set it.
KeyTransfer TransferKeyCodes(Console& c, KeyMap& keyMap, std::span<const int> keys,
                             const std::function<void(int key)>& onKey = {});

// Keys in ascending order, with the screen of the key-code editor. Returns after a key at
// "<Press any key to continue>".
void DownloadKeyCodes(Console& c, Editor& e, DownloadScope scope);

}  // namespace tq780::console
