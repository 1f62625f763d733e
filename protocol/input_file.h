// Files that come from outside the suite (layouts, key maps, the console's data files, the
// configuration, the registry): read only when they are regular files of a size their kind
// can be. A FIFO would hold the reader for ever, /dev/zero would never end, and a folder or
// a device is no file of ours at all; each is refused before a byte is read.
#pragma once

#include <cstddef>
#include <string>

namespace tq780 {

// The largest file of each kind. A layout (.toml, .bin, .KEY) is some kilobytes; the data
// files of the console (MAKE.DAT, BREAK.DAT, COD files, the layout form, position codes) and
// the configuration file are a few hundred numbers or lines.
inline constexpr std::size_t kLayoutFileLimit = std::size_t{4} << 20;
inline constexpr std::size_t kDataFileLimit = std::size_t{1} << 20;

struct FileRead {
  enum Result { kOk, kMissing, kNotRegular, kTooLarge, kFailed } result = kOk;
  std::string text;    // the whole file when kOk
  std::string reason;  // for the operator when not kOk ("not a regular file (a FIFO)")
};

// Reads the whole of `path`, refusing anything that is not a regular file or is larger than
// `limit` bytes, without waiting on the file: it is opened non-blocking and looked at first.
FileRead ReadRegularFile(const std::string& path, std::size_t limit = static_cast<std::size_t>(-1));

// "larger than 4 MiB", for a refusal by size.
std::string TooLargeReason(std::size_t limit);

}  // namespace tq780
