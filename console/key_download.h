// Download of the key map to the keyboard: the key-code strings of all 84 keys or of the
// selected key, as key-code packets, with the key in progress on row 23 and the result in
// the status message field.
#pragma once

#include "console/console.h"
#include "console/editor.h"
#include "keyboard/download.h"

namespace tq780::console {

enum class DownloadScope { kAllKeys, kSelectedKey };

// Keys in ascending order, with the screen of the key-code editor: controller command D1,
// then each key's key-code packets; stops after the first key a byte of which was never
// acknowledged. Counts above 64 are cut to 64 in the key map, and a key with fewer codes gets
// the end marker stored after its last code. Returns after a key at
// "<Press any key to continue>".
keyboard::DownloadVerdict DownloadKeyCodes(Console& c, Editor& e, DownloadScope scope);

}  // namespace tq780::console
