// The ledger: one JSON line per download, appended to ledger.jsonl in the state folder, and
// beside it a copy of the last layout each link was given. A line is written by one write
// under a lock, so a kill never leaves half of one; a line that cannot be read (an editor,
// a full disk) is reported and skipped. At kRotateBytes the file becomes ledger.jsonl.1.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tq780::keyboard {

inline constexpr std::size_t kRotateBytes = 1024 * 1024;

struct LedgerEntry {
  std::string time;     // UTC, ISO 8601: 2027-01-03T20:15:00Z
  std::string host;     // the station's host name
  std::string link;     // the link's value: "sim", "serio:serio0"
  std::string program;  // "tq780", "tq780-02", "tq780pro", ..
  std::string file;     // the layout's path, as given
  std::string sha256;   // of what the keyboard was given (keyboard/given.h)
  std::vector<int> keys;
  std::string verdict;  // "ok", or what went wrong
  bool ok() const { return verdict == "ok"; }
};

struct LedgerRead {
  std::vector<LedgerEntry> entries;  // oldest first, the rotated file's before the current
  std::vector<std::string> damaged;  // "FILE:LINE: why", one per line skipped
  std::string error;                 // the ledger exists but cannot be read
};

class Ledger {
 public:
  // The folder the ledger lives in: the service's state folder ($STATE_DIRECTORY), else
  // $XDG_STATE_HOME/tq780, else ~/.local/state/tq780.
  static std::string DefaultFolder();

  explicit Ledger(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }
  std::string path() const { return folder_ + "/ledger.jsonl"; }

  // Appends the entry as one line, making the folder when it is missing. False with the
  // reason when it could not be written; then nothing of the line is left in the file.
  bool Append(const LedgerEntry& entry, std::string* error) const;
  LedgerRead Read() const;
  // The last entry for a link in what was read; nothing when the link has none.
  static std::optional<LedgerEntry> Last(const LedgerRead& read, const std::string& link);

  // The copy of the last layout a link was given, as a text layout file.
  std::string LastLayoutPath(const std::string& link) const;
  bool SaveLastLayout(const std::string& link, const std::string& text, std::string* error) const;
  // Forgets it, when what the keyboard holds is no longer known.
  void ForgetLastLayout(const std::string& link) const;

 private:
  std::string folder_;
};

// The time now as the ledger writes it.
std::string LedgerTimeNow();
// An entry of this program now: its time, this host's name and the program's name.
LedgerEntry NewLedgerEntry();
// A download by a program that keeps no copy of the layout (the console, the control): its
// entry in the ledger of DefaultFolder(), and the link's copy forgotten, since the copy no
// longer says what the keyboard holds. Empty, or why the ledger could not be written.
std::string RecordDownload(const std::string& link, const std::string& file,
                           const std::string& sha256, const std::vector<int>& keys,
                           const std::string& verdict);
// The JSON line of an entry, without its line end, and back; false for a line that is not
// an entry.
std::string LedgerLine(const LedgerEntry& entry);
bool ParseLedgerLine(const std::string& line, LedgerEntry* entry, std::string* why);

}  // namespace tq780::keyboard
