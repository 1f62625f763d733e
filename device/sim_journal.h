// The simulated keyboard's journal: what it accepted since its state file was last written,
// one line per accepted frame, appended beside the state file. Rewriting the whole state file
// after every frame cost more than the download itself; a line costs one write. The journal is
// folded into the state file when a transfer unit ends and at the next open, and every reader
// of the state file reads the journal with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/sim_keyboard.h"

namespace tq780::sim {

// The largest state file and journal read: a full keyboard's state file is some tens of
// kilobytes, and one transfer unit journals well under a megabyte (a writer folds its journal
// into the state file long before this), so anything larger is no keyboard's.
inline constexpr std::size_t kStateFileLimit = std::size_t{1} << 20;
inline constexpr std::size_t kJournalLimit = std::size_t{16} << 20;

// NAME.journal beside the state file NAME.
std::string JournalPath(const std::string& statePath);

// The lines, each the new value of what one frame changed, named as in the state file.
std::string SettingRecord(int id, int value);
std::string KeyRecord(int key, const std::vector<std::uint8_t>& codes);
std::string CharTableRecord(int index, int value);
std::string CharTableRecord(int index, int value, int index2, int value2);  // a pair frame
std::string PositionCodeRecord(int index, int value);
std::string TypematicRecord(int value);
std::string MousePortRecord(bool on);
std::string ResetsRecord(int count);

// Applies to `memory` the records of `journal` when it extends the state file text
// `stateText` (a journal left over from an older state file adds nothing). A last record
// without its line end was cut short by a kill and is ignored. Returns how many records were
// applied, or nothing with what is wrong in `wrong`.
std::optional<int> ApplyJournal(std::string_view journal, std::string_view stateText,
                                Memory& memory, std::string* wrong);

class JournalWriter {
 public:
  explicit JournalWriter(std::string path) : path_(std::move(path)) {}
  ~JournalWriter() { Stop(); }
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Begins a new, empty journal on the state file text `stateText`, just written to
  // `statePath`; the journal gets the state file's mode.
  bool Start(std::string_view stateText, const std::string& statePath, std::string* error);
  // One record, written whole or not at all.
  bool Append(const std::string& record, std::string* error);
  void Stop();
  void Discard();  // stops and removes the journal, which adds nothing to the state file
  bool started() const { return fd_ >= 0; }
  long size() const { return size_; }

 private:
  std::string path_;
  int fd_ = -1;
  long size_ = 0;
};

}  // namespace tq780::sim
