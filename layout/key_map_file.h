// The key map file: 84 records of 65 bytes, one per key number 1..84 in order, no header.
// A record holds the code count and code entries 1..64 of its key; entries 65..70 and the
// stroke names are not stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "layout/key_slot.h"

namespace tq780::layout {

inline constexpr int kKeyMapRecordSize = 65;
inline constexpr int kKeyMapFileSize = 84 * kKeyMapRecordSize;  // 5460
inline constexpr const char* kDefaultKeyMapFile = "TQ780.KEY";
inline constexpr const char* kUserKeyMapFile = "TQ780-U.KEY";

using KeyMapImage = std::array<std::uint8_t, kKeyMapFileSize>;

enum class KeyMapRead {
  kOk,
  kAbsent,  // no such file, or an empty one
  kFailed,  // unreadable, or shorter than a whole key map
};

// Reads the first 5460 bytes of the file; bytes after them are ignored. `image` is only
// written when the read succeeded. A FIFO, a device or a folder is refused unread, as is a
// file larger than any layout (kFailed); `reason`, when given, then says why, for a message
// that names the file.
KeyMapRead ReadKeyMapFile(const std::string& path, KeyMapImage* image,
                          std::string* reason = nullptr);

// Writes a new file beside `path` and renames it over, so a failed save never leaves a
// half-written file under the name. Returns false (and leaves `path` as it was) on failure,
// with `reason`, when given, saying why.
bool WriteKeyMapFile(const std::string& path, const KeyMapImage& image,
                     std::string* reason = nullptr);

KeyMapImage KeyMapToImage(const KeyMap& keyMap);
// Entries 0..64 of keys 1..84 from the image; everything else is left as it is.
void ImageToKeyMap(const KeyMapImage& image, KeyMap& keyMap);

}  // namespace tq780::layout
