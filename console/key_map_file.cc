#include "console/key_map_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tq780::console {

KeyMapRead ReadKeyMapFile(const std::string& path, KeyMapImage* image) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno == ENOENT ? KeyMapRead::kAbsent : KeyMapRead::kFailed;
  KeyMapImage buffer;
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  const bool error = std::ferror(f) != 0;
  std::fclose(f);
  if (error) return KeyMapRead::kFailed;
  if (got == 0) return KeyMapRead::kAbsent;
  if (got < buffer.size()) return KeyMapRead::kFailed;
  *image = buffer;
  return KeyMapRead::kOk;
}

bool WriteKeyMapFile(const std::string& path, const KeyMapImage& image) {
  // A name of our own beside the target, so the rename stays within one file system.
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < image.size()) {
    const ssize_t n = write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == image.size() && fsync(fd) == 0;
  if (close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

KeyMapImage KeyMapToImage(const KeyMap& keyMap) {
  KeyMapImage image{};
  for (int key = 1; key <= 84; ++key) {
    const KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    for (int j = 0; j < kKeyMapRecordSize; ++j) {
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
      slot.codes[static_cast<std::size_t>(j)] =
          image[static_cast<std::size_t>((key - 1) * kKeyMapRecordSize + j)];
    }
  }
}

}  // namespace tq780::console
