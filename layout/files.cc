/*
 * Reads and writes layouts in three formats, chosen by the extension of the path. ReadLayoutFile
 * and WriteLayoutFile pick the format and the code page, then hand over to the key map, key table
 * or layout text code. Errors come back as text that starts with the file's name. Whatever a
 * format cannot hold is reported as a warning, and the write goes ahead without it.
 */
#include "layout/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "layout/key_map.h"
#include "layout/key_map_file.h"
#include "layout/key_table.h"
#include "layout/layout_file.h"
#include "protocol/input_file.h"
#include "protocol/saved_file.h"

namespace tq780::layout {

namespace {

std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A FIFO, a device or a folder is refused before it is read, and so is a file larger than
// any layout can be.
bool ReadWhole(const std::string& path, std::string* bytes, std::string* reason) {
  FileRead file = ReadRegularFile(path, kLayoutFileLimit);
  if (file.result != FileRead::kOk) {
    *reason = file.reason;
    return false;
  }
  *bytes = std::move(file.text);
  return true;
}

// Written beside the file and renamed over it, so that a failed write leaves it whole.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string* reason) {
  RemoveStaleTempFiles(path);  // left by a save that was killed
  return ReplaceFile(path, bytes, reason);
}

// What of a label does not fit a key table's field ("" when all of it does): the field is
// cut between characters.
std::string CutLabel(const Key& key, const CodePage& page) {
  if (key.stored && key.stored->text == key.label) return {};  // written back as it was read
  const std::string text = LabelToFileText(key.label);
  // Encoded with a limit of four times the text's length, to learn the size before any cut. No
  // result means that a character has no place in the code page, which is not a cut and gives ""
  // here.
  const std::optional<std::string> whole = page.Encode(text, static_cast<int>(text.size() * 4));
  if (!whole || whole->size() <= static_cast<size_t>(kLabelBytes)) return {};
  // Encodes to the field's size and decodes again, to see which part of the label survives in the
  // label's own form.
  std::string kept = FileTextToLabel(page.Decode(page.Encode(text, kLabelBytes).value_or("")));
  if (!kept.empty() && kept.back() == '\r') kept.pop_back();  // cut inside a line break
  // With the label "ABCDEF" and "ABCD" kept, "EF" is returned. If the kept text is not the start
  // of the label, the round trip changed it and the whole label counts as lost.
  return key.label.rfind(kept, 0) == 0 ? key.label.substr(kept.size()) : key.label;
}

std::string DroppedWarning(const std::string& path, const std::string& what) {
  return path + ": " + what + " cannot be kept in this format and are left out";
}

}  // namespace

std::optional<Format> FormatOfPath(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "a.b/keys" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  const std::string extension = Lower(path.substr(dot + 1));
  if (extension == "key") return Format::kKeyMap;
  if (extension == "bin") return Format::kKeyTable;
  if (extension == "toml") return Format::kLayoutFile;
  return std::nullopt;
}

ReadResult ReadKeyTable(const std::vector<uint8_t>& bytes, const std::string& name,
                        const CodePage& page) {
  ReadResult result;
  // Just a lower bound: a longer file passes here, and its full size goes on to RecordOfBytes.
  if (bytes.size() < static_cast<size_t>(kKeyFileRecordBytes)) {
    result.error = name + ": not a key table: it holds " + std::to_string(bytes.size()) +
                   " bytes, a key table 13192";
    return result;
  }
  const KeyFileRecord record = RecordOfBytes(bytes.data(), bytes.size());
  // Both fault checks come before RecordToLayout, so a record with a fault found here is never
  // converted.
  if (const RecordFault fault = FindRecordFault(record); fault.kind != RecordFault::kNone) {
    result.error = name + ": " + Describe(fault);
    return result;
  }
  if (const LayoutFault fault = FindLayoutFault(record); fault.kind != LayoutFault::kNone) {
    result.error = name + ": " + Describe(fault);
    return result;
  }
  result.layout = RecordToLayout(record, page);
  for (int n = 1; n <= kKeyCount; ++n) {
    // The index of the first code that cannot be held, negative when there is none.
    if (const int j = FirstUnholdableCode(result.layout.key(n).codes); j >= 0) {
      result.error = name + ": " + UnholdableCodeMessage(n, j);
      // The converted layout is replaced by a fresh one, so that none of the rejected file's keys
      // come back beside the error.
      result.layout = Layout();
      break;
    }
  }
  return result;
}

WriteResult WriteKeyTable(const Layout& layout, const std::string& name, const CodePage& page,
                          std::vector<uint8_t>* bytes) {
  // *bytes is assigned after the last error return, so on an error the caller's buffer stays as it
  // was. Cut labels and dropped settings are warnings and do not stop the write.
  WriteResult result;
  if (const BlockFault fault = CheckBlocks(layout)) {
    result.error = name + ": " + fault.message;
    return result;
  }
  KeyFileRecord record;
  if (std::string error = LayoutToRecord(layout, page, &record); !error.empty()) {
    result.error = name + ": " + error;
    return result;
  }
  for (int n = 1; n <= kKeyCount; ++n) {
    if (std::string lost = CutLabel(layout.key(n), page); !lost.empty()) {
      // Line breaks in the lost text are shown as a backslash and an n, to keep the warning on one
      // line. The next search starts at the backslash just put in and so moves on.
      for (size_t at = 0; (at = lost.find('\n', at)) != std::string::npos;)
        lost.replace(at, 1, "\\n");
      result.warnings.push_back(name + ": key " + std::to_string(n) + ": the label is cut to " +
                                std::to_string(kLabelBytes) + " bytes of " +
                                LayoutCodePageName(page) + "; \"" + lost + "\" is lost");
    }
  }
  const Settings& s = layout.settings;
  std::string dropped;
  // With both present the warning names "the MSR settings and the keyboard type".
  if (s.msr_sentinels || s.msr_cr) dropped = "the MSR settings";
  if (s.type) dropped += std::string(dropped.empty() ? "" : " and ") + "the keyboard type";
  if (!dropped.empty()) result.warnings.push_back(DroppedWarning(name, dropped));
  *bytes = RecordBytes(record);
  return result;
}

KeyMapFileRead ReadKeyMap(const std::string& path) {
  KeyMapFileRead result;
  std::string reason;
  switch (ReadKeyMapFile(path, &result.image, &reason)) {
    case KeyMapRead::kOk:
      break;
    case KeyMapRead::kAbsent:
      result.error = path + ": no such file, or an empty one";
      return result;
    case KeyMapRead::kFailed:
      result.error = path + ": " + reason;
      return result;
  }
  // On an error here the image that was read stays in the result beside it.
  if (std::string error = KeyMapToLayout(result.image, &result.layout); !error.empty()) {
    result.error = path + ": " + error;
  }
  return result;
}

ReadResult ReadLayoutFile(const std::string& path, const std::optional<CodePage>& codepage) {
  ReadResult result;
  const std::optional<Format> format = FormatOfPath(path);
  if (!format) {
    result.error = path + ": not a layout file by its name (.KEY, .bin or .toml)";
    return result;
  }
  // A key map has its own reader that takes the path, so it branches off before ReadWhole; the
  // code page plays no part in it.
  if (*format == Format::kKeyMap) {
    KeyMapFileRead read = ReadKeyMap(path);
    result.layout = std::move(read.layout);
    result.error = std::move(read.error);
    return result;
  }
  std::string bytes;
  std::string reason;
  if (!ReadWhole(path, &bytes, &reason)) {
    result.error = path + ": " + reason;
    return result;
  }
  if (*format == Format::kKeyTable) {
    // A key table is read as cp1252 unless the caller names a page.
    const std::optional<CodePage> page = codepage ? codepage : LayoutCodePage("cp1252");
    if (!page || !page->valid()) {
      result.error = path + ": the code page has no converter on this system";
      return result;
    }
    return ReadKeyTable(std::vector<uint8_t>(bytes.begin(), bytes.end()), path, *page);
  }
  result.error = ReadLayoutText(bytes, path, &result.layout);
  return result;
}

WriteResult WriteLayoutFile(const std::string& path, const Layout& layout,
                            const std::optional<CodePage>& codepage) {
  WriteResult result;
  const std::optional<Format> format = FormatOfPath(path);
  if (!format) {
    result.error = path + ": not a layout file by its name (.KEY, .bin or .toml)";
    return result;
  }
  if (*format == Format::kKeyMap) {
    std::string dropped;
    const KeyMapImage image = LayoutToKeyMap(layout, &dropped);
    if (!dropped.empty()) result.warnings.push_back(DroppedWarning(path, dropped));
    if (std::string reason; !WriteKeyMapFile(path, image, &reason)) {
      // The warnings tell what the written file lacks; with no file written they would mislead.
      result.warnings.clear();
      result.error = path + ": cannot be written: " + reason;
    }
    return result;
  }
  std::string bytes;
  if (*format == Format::kKeyTable) {
    // The caller's page wins over the one the layout names.
    const std::optional<CodePage> page = codepage ? codepage : LayoutCodePage(layout.codepage);
    if (!page || !page->valid()) {
      result.error = path + ": the code page has no converter on this system";
      return result;
    }
    std::vector<uint8_t> record;
    // Replaces the whole result, so warnings of this function may be added only after it.
    result = WriteKeyTable(layout, path, *page, &record);
    if (!result.ok()) return result;
    // A key table has no way to leave them out: the tool's start values go in their place.
    std::string added;
    // With neither set, the warning says "buzzer on and delay 0".
    if (!layout.settings.buzzer) added = "buzzer on";
    if (!layout.settings.delay) added += std::string(added.empty() ? "" : " and ") + "delay 0";
    if (!added.empty()) {
      result.warnings.push_back(path + ": a key table always holds the buzzer and the delay; " +
                                "settings the layout leaves out are written as " + added +
                                ", which its download sends");
    }
    bytes.assign(record.begin(), record.end());
  } else {
    bytes = WriteLayoutText(layout);
  }
  std::string reason;
  // Reached by the key table and the layout text alike, once all bytes are ready, so an earlier
  // error leaves the file on disk untouched.
  if (!WriteWhole(path, bytes, &reason)) {
    result.warnings.clear();
    result.error = path + ": cannot be written: " + reason;
  }
  return result;
}

}  // namespace tq780::layout
