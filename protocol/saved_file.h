// The suite's own files on disk: read only when they are regular files (a FIFO or a device
// would hang the reader or never end), and saved whole through a temporary file beside the
// target that is renamed over it, so a reader never sees half a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tq780 {

struct FileRead {
  enum Result { kOk, kMissing, kNotRegular, kTooLarge, kFailed } result = kOk;
  std::string text;    // the whole file when kOk
  std::string reason;  // for the operator when not kOk ("not a regular file", strerror)
};

// Reads the whole of `path`, refusing anything that is not a regular file or is larger than
// `limit` bytes, before a byte of it is read.
FileRead ReadRegularFile(const std::string& path, std::size_t limit = static_cast<std::size_t>(-1));

// The temporary file a save of `path` by this process writes: PATH.tmpPID.
std::string TempFileFor(const std::string& path);

// Writes `data` to TempFileFor(path) and renames it over `path`; with `sync` the data is on
// the disk before the rename. False, with `reason` set (strerror), when anything fails; the
// temporary file is then removed.
bool ReplaceFile(const std::string& path, std::string_view data, std::string* reason,
                 bool sync = true);

// Removes the temporary files of saves of `path` (PATH.tmpPID, PATH.tmpPID-N) whose process
// no longer runs: a save that was killed leaves its file behind. Returns how many it removed.
int RemoveStaleTempFiles(const std::string& path);

}  // namespace tq780
