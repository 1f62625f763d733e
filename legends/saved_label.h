// A key's label as a key table keeps it: at most 21 bytes in the table's code page, cut
// between characters. The sheet prints this, so that a label prints as it will come back
// from the saved file, in the tool's preview and in `tq780 legends` alike.
#pragma once

#include <string>

#include "layout/code_page.h"
#include "layout/layout.h"

namespace tq780::legends {

struct SavedText {
  enum class Cut {
    kNone,
    kBytes,       // to what the key table holds in its code page
    kCharacters,  // the code page cannot hold it: to the most characters any key table holds
  };
  std::string label;
  Cut cut = Cut::kNone;
};

// The label of `key` as the key table holds it. A label the code page cannot hold at all is
// no key table's (the save refuses it) and is kept as typed, but never longer than the
// characters a key table can hold in any code page, one byte each: a label is fitted to its
// piece only at a length some key could show.
SavedText SavedLabel(const layout::Key& key, const layout::CodePage& page);

}  // namespace tq780::legends
