/*
 * Reads and writes the key map file as one fixed-size image, and copies that image to and from the
 * console's key slots. The file functions know nothing of keys; KeyMapToImage and ImageToKeyMap do
 * the layout of records, and neither touches the disk.
 */
#include "layout/key_map_file.h"

#include <algorithm>
#include <string_view>

#include "protocol/input_file.h"
#include "protocol/saved_file.h"

namespace tq780::layout {

KeyMapRead ReadKeyMapFile(const std::string& path, KeyMapImage* image, std::string* reason) {
  const FileRead file = ReadRegularFile(path, kLayoutFileLimit);
  auto failed = [reason](const std::string& why) {
    if (reason) *reason = why;
    return KeyMapRead::kFailed;
  };
  // Absence is told apart from failure and leaves `reason` unset, so a caller can treat it as no
  // key map rather than an error.
  if (file.result == FileRead::kMissing) return KeyMapRead::kAbsent;
  if (file.result != FileRead::kOk) return failed(file.reason);
  if (file.text.empty()) return KeyMapRead::kAbsent;
  if (file.text.size() < image->size())
    return failed("not a key map: it holds " + std::to_string(file.text.size()) +
                  " bytes, a key map 5460 bytes (84 keys of 65)");
  std::copy_n(file.text.begin(), image->size(), image->begin());
  return KeyMapRead::kOk;
}

bool WriteKeyMapFile(const std::string& path, const KeyMapImage& image, std::string* reason) {
  RemoveStaleTempFiles(path);  // left by a save that was killed
  return ReplaceFile(
      path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), reason);
}

KeyMapImage KeyMapToImage(const KeyMap& keyMap) {
  KeyMapImage image{};
  for (int key = 1; key <= 84; ++key) {
    // Slots are indexed by key number but records by number less one, so slot 0 is never used
    // here.
    const KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    for (int j = 0; j < kKeyMapRecordSize; ++j) {
      // Only the low byte fits: 0x141 is stored as 0x41.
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
      // The bytes are unsigned, so entries come back as 0 to 255, never negative.
      slot.codes[static_cast<std::size_t>(j)] =
          image[static_cast<std::size_t>((key - 1) * kKeyMapRecordSize + j)];
    }
  }
}

}  // namespace tq780::layout
