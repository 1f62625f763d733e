/*
 * Converts between the key map and its file image, one fixed-size record for each of keys 1 to 84,
 * and reads or replaces the file as a whole. A record holds the leading entries of a slot's codes
 * with the count first, and stroke names are not stored.
 */
#include "console/key_map_file.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "protocol/saved_file.h"

namespace tq780::console {

KeyMapRead ReadKeyMapFile(const std::string& path, KeyMapImage* image) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno == ENOENT ? KeyMapRead::kAbsent : KeyMapRead::kFailed;
  KeyMapImage buffer;
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  const bool error = std::ferror(f) != 0;
  std::fclose(f);
  // Tested before the byte count, so that a read error with nothing read is a failure and not an
  // absent file. An empty file counts as absent and a short one as failed. Bytes past a full image
  // are not read.
  if (error) return KeyMapRead::kFailed;
  if (got == 0) return KeyMapRead::kAbsent;
  if (got < buffer.size()) return KeyMapRead::kFailed;
  *image = buffer;
  return KeyMapRead::kOk;
}

bool WriteKeyMapFile(const std::string& path, const KeyMapImage& image) {
  RemoveStaleTempFiles(path);  // left by a save that was killed
  return ReplaceFile(
      path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), nullptr);
}

KeyMapImage KeyMapToImage(const KeyMap& keyMap) {
  KeyMapImage image{};
  for (int key = 1; key <= 84; ++key) {
    const KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    for (int j = 0; j < kKeyMapRecordSize; ++j) {
      // Keeps the low byte of the 16-bit entry, so a count of 200 is written as 200.
      image[static_cast<std::size_t>((key - 1) * kKeyMapRecordSize + j)] =
          static_cast<std::uint8_t>(slot.codes[static_cast<std::size_t>(j)] & 0xFF);
    }
  }
  return image;
}

void ImageToKeyMap(const KeyMapImage& image, KeyMap& keyMap) {
  for (int key = 1; key <= 84; ++key) {
    KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    for (int j = 0; j < kKeyMapRecordSize; ++j) {
      // The bytes are unsigned, so F0 arrives as 240 and not as a negative number. Names and
      // entries past the record stay as they were.
      slot.codes[static_cast<std::size_t>(j)] =
          image[static_cast<std::size_t>((key - 1) * kKeyMapRecordSize + j)];
    }
  }
}

}  // namespace tq780::console
