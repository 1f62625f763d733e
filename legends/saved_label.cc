#include "legends/saved_label.h"

#include <optional>

#include "layout/key_table.h"

namespace tq780::legends {

std::string SavedLabel(const layout::Key& key, const layout::CodePage& page, bool* cut) {
  *cut = false;
  // Bytes read from a key table are kept as they were: they come back unchanged.
  if (key.stored && key.stored->text == key.label) return key.label;
  const std::string file_text = layout::LabelToFileText(key.label);
  const std::optional<std::string> bytes = page.Encode(file_text, layout::kLabelBytes);
  if (!bytes) return key.label;
  const std::string kept = layout::FileTextToLabel(page.Decode(*bytes));
  *cut = kept != key.label;
  return kept;
}

}  // namespace tq780::legends
