#include "legends/saved_label.h"

#include <optional>

#include "layout/key_table.h"

namespace tq780::legends {

namespace {

// The first `count` characters of UTF-8 `text`, never parting a CR from its LF.
std::string FirstCharacters(const std::string& text, int count) {
  size_t at = 0;
  for (int taken = 0; at < text.size() && taken < count; ++taken) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  if (at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n') --at;
  return text.substr(0, at);
}

}  // namespace

SavedText SavedLabel(const layout::Key& key, const layout::CodePage& page) {
  // Bytes read from a key table are kept as they were: they come back unchanged.
  if (key.stored && key.stored->text == key.label) return {key.label, SavedText::Cut::kNone};
  const std::string file_text = layout::LabelToFileText(key.label);
  const std::optional<std::string> bytes = page.Encode(file_text, layout::kLabelBytes);
  if (!bytes) {
    std::string kept = layout::FileTextToLabel(FirstCharacters(file_text, layout::kLabelBytes));
    const SavedText::Cut cut =
        kept != key.label ? SavedText::Cut::kCharacters : SavedText::Cut::kNone;
    return {std::move(kept), cut};
  }
  std::string kept = layout::FileTextToLabel(page.Decode(*bytes));
  const SavedText::Cut cut = kept != key.label ? SavedText::Cut::kBytes : SavedText::Cut::kNone;
  return {std::move(kept), cut};
}

}  // namespace tq780::legends
