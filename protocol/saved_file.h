// The suite's own files on disk: saved whole through a temporary file beside the target
// that is renamed over it, so a reader never sees half a file and a save that is stopped
// leaves the old file as it was. A save keeps the old file's mode and owner. Reading outside
// files is in input_file.h.
#pragma once

#include <string>
#include <string_view>

#include "protocol/input_file.h"

namespace tq780 {

// Writes `data` to a new temporary file beside `path` (PATH.tmpPID.XXXXXX, made with
// mkstemp so that nobody can take its name first) and renames it over `path`; with `sync`
// the data is on the disk before the rename. An existing file keeps its mode and owner; one
// that is read-only, or that nobody may write, is refused and left alone. A new file gets
// 0666 less the umask. False, with `reason` set, when anything fails; the temporary file is
// then removed, as it is when a signal ends a program that installed the stop policy
// (protocol/stop_signals.h) during the save.
bool ReplaceFile(const std::string& path, std::string_view data, std::string* reason,
                 bool sync = true);

// Removes the temporary files of saves of `path` (PATH.tmpPID, PATH.tmpPID-N,
// PATH.tmpPID.XXXXXX) that are this user's and whose process no longer runs: a save that was
// killed leaves its file behind. Returns how many it removed.
int RemoveStaleTempFiles(const std::string& path);

}  // namespace tq780
