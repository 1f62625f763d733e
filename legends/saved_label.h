// A key's label as a key table keeps it: at most 21 bytes in the table's code page, cut
// between characters. The sheet prints this, so that a label prints as it will come back
// from the saved file, in the tool's preview and in `tq780 legends` alike.
#pragma once

#include <string>

#include "layout/code_page.h"
#include "layout/layout.h"

namespace tq780::legends {

// The label of `key` as the key table holds it; *cut tells whether something was left out.
// A label the code page cannot hold at all is given back whole (no key table takes it: the
// save refuses it).
std::string SavedLabel(const layout::Key& key, const layout::CodePage& page, bool* cut);

}  // namespace tq780::legends
