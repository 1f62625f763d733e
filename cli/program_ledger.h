// What `tq780 program` keeps in the ledger and takes from it: the hash of what a layout
// gives the keyboard, the last download to the link, what --only-changed still has to send,
// and the entry (with the copy of the layout) that a download leaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keyboard/ledger.h"
#include "layout/download.h"
#include "layout/layout.h"

namespace tq780::cli {

// What the ledger says of one link.
struct LinkRecord {
  std::optional<keyboard::LedgerEntry> last;  // its last entry, ok or not
  std::optional<layout::Layout> layout;       // what it holds, when the last download was ok
  std::vector<std::string> damaged;           // lines of the ledger skipped, for warnings
};
LinkRecord ReadLinkRecord(const keyboard::Ledger& ledger, const std::string& link);

// The sha256 of the settings and key codes a download gives the keyboard.
std::string GivenHash(const layout::Settings& settings,
                      const std::vector<layout::KeyDownload>& steps);

// The part of a download that the keyboard does not hold yet: the settings that differ
// and the keys whose codes differ from what it was given last. Everything when that is not
// known.
struct ChangedPart {
  layout::Settings settings;
  std::vector<std::string> settingNames;  // "buzzer", .. in the order they are sent
  std::vector<layout::KeyDownload> keys;
  bool empty() const { return settingNames.empty() && keys.empty(); }
};
ChangedPart OnlyChanged(const std::optional<layout::Layout>& held, const layout::Layout& layout,
                        const std::vector<layout::KeyDownload>& steps);

// Writes the ledger entry of a download, and keeps what the keyboard now holds beside it (a
// download of some keys adds them to what it held; after a failure nothing is known). Gives
// the warnings for what could not be written: the keyboard got its layout all the same.
struct Download {
  std::string link, file, sha256, verdict;
  const layout::Layout* layout = nullptr;  // the file's layout
  std::vector<int> keys;                   // the keys given
  bool everyKey = false;                   // every key of the layout was given
};
std::vector<std::string> RecordDownload(const keyboard::Ledger& ledger, const Download& download,
                                        const LinkRecord& before);

}  // namespace tq780::cli
