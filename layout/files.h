// The three files a layout lives in, chosen by extension: the console's key map (.KEY,
// 5,460 bytes), the tool's key table (.bin, 13,192 bytes) and the text layout file (.toml).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/code_page.h"
#include "layout/key_map_file.h"
#include "layout/layout.h"

namespace tq780::layout {

enum class Format { kKeyMap, kKeyTable, kLayoutFile };
// By the extension, in any case: .key, .bin, .toml. Nothing for another one.
std::optional<Format> FormatOfPath(const std::string& path);

struct ReadResult {
  Layout layout;
  std::string error;  // names the file and what is wrong
  bool ok() const { return error.empty(); }
};

struct WriteResult {
  std::string error;                  // names the file and what is wrong
  std::vector<std::string> warnings;  // what the format could not hold, one line
  bool ok() const { return error.empty(); }
};

// A console key map file, read and checked once for every command: what is refused here is
// neither shown, converted nor sent. `image` holds the file's records as read.
struct KeyMapFileRead {
  KeyMapImage image{};
  Layout layout;
  std::string error;  // names the file and what is wrong
  bool ok() const { return error.empty(); }
};
KeyMapFileRead ReadKeyMap(const std::string& path);

// codepage: how a key table's labels are read and written; when absent cp1252 for
// reading, the layout's own code page for writing. The other formats ignore it.
ReadResult ReadLayoutFile(const std::string& path,
                          const std::optional<CodePage>& codepage = std::nullopt);
WriteResult WriteLayoutFile(const std::string& path, const Layout& layout,
                            const std::optional<CodePage>& codepage = std::nullopt);

// A key table in memory; name is how messages call it. The record must be whole (13,192
// bytes or more) and possible: each field in range, blocks within the keyboard and not
// over each other, key ids those of the blocks, a speed of 0 to 63.
ReadResult ReadKeyTable(const std::vector<uint8_t>& bytes, const std::string& name,
                        const CodePage& page);
// The 13,192 bytes of a layout; an error when a label cannot be held by the code page.
// Warnings name what a key table cannot hold (the MSR settings and the keyboard type).
WriteResult WriteKeyTable(const Layout& layout, const std::string& name, const CodePage& page,
                          std::vector<uint8_t>* bytes);

}  // namespace tq780::layout
