/*
 * Saves a changed layout by patching the text it was read from, so untouched lines keep their
 * exact spelling. The TOML tree is used only to find places: Source turns its line and column
 * positions into byte offsets, and one TableEdits per table turns changed fields into Edit ranges.
 * Nothing touches the text until every edit has been collected, because all offsets refer to the
 * original. The edits are then applied from the end backwards, new keys are appended, and the
 * result is parsed again. If that does not give the wanted layout, the whole file is written anew
 * and the loss is reported.
 */
#include "layout/layout_file_update.h"

#include <toml++/toml.h>

#include <algorithm>
#include <optional>

#include "layout/code_page.h"
#include "layout/key_table.h"
#include "layout/layout_file.h"
#include "layout/strokes.h"
#include "layout/text_codes.h"

namespace tq780::layout {

namespace {

// A byte range [begin, end) of the original text and what takes its place. An insertion has begin
// == end; a removal has an empty text.
struct Edit {
  size_t begin, end;
  std::string text;
};

// Places in the file's text: toml++ counts lines and characters (not bytes) from 1.
class Source {
 public:
  // Keeps the offset of each line's first byte: "a\nbc" gives {0, 2}. Only a view of the text is
  // held, so the text must outlive this object.
  explicit Source(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
  }
  size_t Offset(const toml::source_position& place) const {
    const size_t line = std::min<size_t>(place.line, starts_.size());
    size_t at = starts_[line == 0 ? 0 : line - 1];
    // One column is one whole UTF-8 character: after the lead byte the inner loop skips its
    // continuation bytes (10xxxxxx). In "é=" column 2 is therefore byte 2, not byte 1. A column
    // past the line's end stops at the '\n'.
    for (size_t column = 1; column < place.column && at < text_.size() && text_[at] != '\n';
         ++column) {
      ++at;
      while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
  }
  size_t LineStart(size_t at) const {
    // The search starts at the byte before `at`, so an offset that stands on a '\n' still gives
    // the start of the line which that '\n' ends.
    const size_t newline = at == 0 ? std::string_view::npos : text_.rfind('\n', at - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
  }
  // Just past the line's end (its '\n').
  size_t NextLine(size_t at) const {
    const size_t newline = text_.find('\n', at);
    return newline == std::string_view::npos ? text_.size() : newline + 1;
  }
  // What follows `at` on its line, blanks trimmed.
  std::string_view RestOfLine(size_t at) const {
    // On the last line find gives npos, and the huge count that results is cut by substr to what
    // is left.
    std::string_view rest = text_.substr(at, text_.find('\n', at) - at);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // Trimming '\r' as well lets a line with a CRLF end count as having nothing after its value.
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) {
      rest.remove_suffix(1);
    }
    return rest;
  }
  bool EndsWithNewline() const { return !text_.empty() && text_.back() == '\n'; }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
};

std::string Quoted(std::string_view text) {
  // The writer's quoting: one key of a file written anew is the same line.
  Layout one;
  one.key(1).label = std::string(text);
  const std::string written = WriteLayoutText(one);
  // 8 is the length of "label = "; what follows up to the line's end is the quoted value. Void
  // "Item" comes back as "Void \"Item\"", outer quotes included.
  const size_t at = written.find("label = ") + 8;
  return written.substr(at, written.find('\n', at) - at);
}

std::string CodesField(const std::vector<uint8_t>& codes, bool* as_text) {
  // Text is preferred. Codes such as 12 1C F0 1C have none and become: codes = "12 1C F0 1C"  #
  // <Shift> A. The two blanks before the # matter, as Replace looks for them to cut the names off.
  if (const std::optional<std::string> text = CodesToText(codes)) {
    *as_text = true;
    return "text = " + Quoted(*text);
  }
  *as_text = false;
  return "codes = " + Quoted(CodesToHex(codes)) + "  # " + JoinedStrokeNames(codes);
}

// One table of the file ([settings] or a [[key]]) and the edits that change it.
class TableEdits {
 public:
  TableEdits(const Source& source, const toml::table& table, std::vector<Edit>* edits,
             std::vector<std::string>* lost, std::string who)
      : source_(source), table_(table), edits_(edits), lost_(lost), who_(std::move(who)) {
    // Past the header, and past the last line of its own values.
    after_ = source.NextLine(source.Offset(table.source().begin));
    // The table iterates by name and not by place in the file, so the furthest line end is taken.
    // An empty table leaves after_ just below its header.
    for (auto&& [name, node] : table) {
      after_ = std::max(after_, source.NextLine(source.Offset(node.source().end)));
    }
  }

  // field = value: replaced where it stands, added after the table's last line, or its line
  // removed (value nullopt).
  void Set(std::string_view field, const std::optional<std::string>& value) {
    const toml::node* node = table_.get(field);
    if (!node) {
      // Added lines go directly after the table's last value, ahead of any blank line or comment
      // that leads to the next table.
      if (value) edits_->push_back({after_, after_, std::string(field) + " = " + *value + "\n"});
      return;
    }
    const size_t begin = source_.Offset(node->source().begin);
    const size_t end = source_.Offset(node->source().end);
    if (value) {
      // Only the value's own range is replaced, so a comment behind it survives: buzzer = true  #
      // note becomes buzzer = false  # note.
      edits_->push_back({begin, end, *value});
    } else {
      RemoveLine(field, end);
    }
  }

  // The whole field replaced by another line (text for codes); keeps a comment of its own.
  void Replace(std::string_view field, const std::string& line, std::string_view generated) {
    // The field must be present, since both lookups are used unchecked; EditCodes passes only a
    // name that Has found.
    const toml::node* node = table_.get(field);
    const auto key = table_.find(field);
    // The range begins at the field's name because the name itself may change, from codes to text
    // or back.
    const size_t begin = source_.Offset(key->first.source().begin);
    const size_t end = source_.Offset(node->source().end);
    const std::string_view rest = source_.RestOfLine(end);
    // `generated` is the stroke-name comment that the old codes would have been given. A comment
    // equal to it describes the old codes, so it goes with the line and is not reported as lost.
    if (rest.empty() || rest == generated) {
      const size_t line_end = source_.NextLine(end);
      edits_->push_back({begin, line_end, line + "\n"});
    } else {
      // A comment of the file's writer stays; the stroke names of new codes would repeat it.
      const size_t names = line.find("  # ");
      edits_->push_back({begin, end, names == std::string::npos ? line : line.substr(0, names)});
    }
  }

  // Needs the field to be present, like Replace.
  void Remove(std::string_view field) {
    RemoveLine(field, source_.Offset(table_.get(field)->source().end));
  }
  void Add(const std::string& line) { edits_->push_back({after_, after_, line + "\n"}); }
  bool Has(std::string_view field) const { return table_.get(field) != nullptr; }

 private:
  void RemoveLine(std::string_view field, size_t value_end) {
    const auto key = table_.find(field);
    // Starts at the line's first byte, so any indentation goes too and no blank line is left
    // behind.
    const size_t begin = source_.LineStart(source_.Offset(key->first.source().begin));
    const std::string_view rest = source_.RestOfLine(value_end);
    // Whatever stood behind the value disappears with the line, so the caller is told.
    if (!rest.empty()) lost_->push_back(who_ + ": the comment after its " + std::string(field));
    edits_->push_back({begin, source_.NextLine(value_end), ""});
  }

  // Source and table are held by reference and must outlive this object. The edits and lost lists
  // are shared by all tables of one update.
  const Source& source_;
  const toml::table& table_;
  std::vector<Edit>* edits_;
  std::vector<std::string>* lost_;
  std::string who_;
  size_t after_ = 0;
};

std::optional<std::string> BoolText(const std::optional<bool>& value) {
  // No value stays no value, which Set takes as an order to remove the line.
  if (!value) return std::nullopt;
  return std::string(*value ? "true" : "false");
}

void EditSettings(const Settings& read, const Settings& now, TableEdits& table) {
  // Each field is compared by itself, so one changed setting leaves the lines of the others alone.
  // A setting that is no longer present loses its line.
  if (read.buzzer != now.buzzer) table.Set("buzzer", BoolText(now.buzzer));
  if (read.delay != now.delay) {
    table.Set("delay",
              now.delay ? std::optional<std::string>(std::to_string(*now.delay)) : std::nullopt);
  }
  if (read.msr_sentinels != now.msr_sentinels) {
    table.Set("msr-sentinels", BoolText(now.msr_sentinels));
  }
  if (read.msr_cr != now.msr_cr) table.Set("msr-cr", BoolText(now.msr_cr));
  if (read.type != now.type) {
    table.Set("type", now.type ? std::optional<std::string>(Quoted(KeyboardTypeName(*now.type)))
                               : std::nullopt);
  }
}

std::string SettingsLines(const Settings& s) {
  // Stays empty when no setting is present, which the caller uses to leave out the [settings]
  // header altogether.
  std::string out;
  if (s.buzzer) out += "buzzer = " + *BoolText(s.buzzer) + "\n";
  if (s.delay) out += "delay = " + std::to_string(*s.delay) + "\n";
  if (s.msr_sentinels) out += "msr-sentinels = " + *BoolText(s.msr_sentinels) + "\n";
  if (s.msr_cr) out += "msr-cr = " + *BoolText(s.msr_cr) + "\n";
  if (s.type) out += "type = " + Quoted(KeyboardTypeName(*s.type)) + "\n";
  return out;
}

std::optional<std::string> StoredBytes(const Key& key) {
  // Stored bytes count only while their text is still the label. After a label change they are
  // stale, and this gives nullopt.
  if (!key.stored || key.stored->text != key.label) return std::nullopt;
  return Quoted(
      CodesToHex(std::vector<uint8_t>(key.stored->bytes.begin(), key.stored->bytes.end())));
}

// A key's codes into its table; `home` holds them (its own, or the top-left key of its block
// for a master the file does not list).
void EditCodes(int n, const Key& read, const Key& now, TableEdits& home,
               std::vector<std::string>* lost) {
  // Returning here keeps the file's own spelling of codes that did not change, whether written as
  // text or as hexadecimal.
  if (read.codes == now.codes) return;
  // The field the file uses now; null means the key has no codes line yet, so there is nothing to
  // replace or remove.
  const char* field = home.Has("text") ? "text" : home.Has("codes") ? "codes" : nullptr;
  if (now.codes.empty()) {
    if (field) home.Remove(field);
    return;
  }
  bool as_text = false;
  const std::string line = CodesField(now.codes, &as_text);
  // Only going from text to codes loses something the file had, so a key already written as codes
  // is not reported.
  if (!as_text && field && std::string_view(field) == "text") {
    lost->push_back("key " + std::to_string(n) +
                    ": its new codes have no text form: written as codes");
  }
  if (field) {
    // The old codes' names are rebuilt here so that Replace can tell a generated comment from a
    // handwritten one.
    home.Replace(field, line, read.codes.empty() ? "" : "# " + JoinedStrokeNames(read.codes));
  } else {
    home.Add(line);
  }
}

void EditKey(int n, const Key& read, const Key& now, TableEdits& table) {
  if (read.label != now.label) table.Set("label", Quoted(now.label));
  // A new label can make the old bytes stale even when both sides compare equal, so a label change
  // is enough to enter. The inner test then acts only if there is a line to remove or a value to
  // write.
  if (StoredBytes(read) != StoredBytes(now) || read.label != now.label) {
    if (table.Has("label-bytes") || StoredBytes(now)) table.Set("label-bytes", StoredBytes(now));
  }
  if (read.block != now.block) {
    // 1x1 is the block of a key with no block line, so going back to it removes the line.
    table.Set("block", now.block == Block::k1x1
                           ? std::nullopt
                           : std::optional<std::string>(Quoted(BlockName(now.block))));
  }
  (void)n;
}

std::string NewKey(int n, const Key& key) {
  // The leading newline puts a blank line before the table. Codes and block are written only when
  // they differ from none and 1x1; the label always is.
  std::string out = "\n[[key]]\nnumber = " + std::to_string(n) + "\n";
  out += "label = " + Quoted(key.label) + "\n";
  if (const auto bytes = StoredBytes(key)) out += "label-bytes = " + *bytes + "\n";
  bool as_text = false;
  if (!key.codes.empty()) out += CodesField(key.codes, &as_text) + "\n";
  if (key.block != Block::k1x1) out += "block = " + Quoted(BlockName(key.block)) + "\n";
  return out;
}

LayoutTextUpdate Anew(const Layout& now, const std::string& why) {
  // Edits and losses collected so far are dropped: the new text owes nothing to them, and this
  // single item replaces the list.
  return {WriteLayoutText(now), {"the file's comments and the text form of its keys: " + why}};
}

}  // namespace

LayoutTextUpdate UpdateLayoutText(std::string_view original, const Layout& read,
                                  const Layout& now) {
  // Declared outside the try because the table pointers and TableEdits below point into it until
  // the end.
  toml::table root;
  try {
    root = toml::parse(original);
  } catch (const toml::parse_error&) {
    return Anew(now, "it no longer reads as a layout file, and is written anew");
  }
  const Source source(original);
  std::vector<Edit> edits;
  std::vector<std::string> lost;

  // The [[key]] table of each key number the file lists.
  std::array<const toml::table*, kKeyCount + 1> listed{};
  if (const toml::array* keys = root["key"].as_array()) {
    for (const toml::node& entry : *keys) {
      const toml::table* table = entry.as_table();
      if (!table || table->is_inline())
        return Anew(now, "its keys are written inline, and it is written anew");
      // Entries without an integer number from 1 to kKeyCount are passed over. If a number is
      // listed twice, the later table is the one edited.
      if (const auto number = (*table)["number"].value_exact<int64_t>();
          number && *number >= 1 && *number <= kKeyCount) {
        listed[static_cast<size_t>(*number)] = table;
      }
    }
  }
  // Optional, since a TableEdits cannot exist without a table. Index 0 is never filled, so a home
  // of 0 finds no table.
  std::vector<std::optional<TableEdits>> tables(kKeyCount + 1);
  for (int n = 1; n <= kKeyCount; ++n) {
    if (listed[static_cast<size_t>(n)]) {
      tables[static_cast<size_t>(n)].emplace(source, *listed[static_cast<size_t>(n)], &edits, &lost,
                                             "key " + std::to_string(n));
    }
  }

  // Codes written on a block's top-left key belong to its master when the file does not list
  // it: they are edited where they are written.
  std::array<int, kKeyCount + 1> home{};
  // By default a key's codes live in its own table.
  for (int n = 1; n <= kKeyCount; ++n) home[static_cast<size_t>(n)] = n;
  for (int i = 0; i < kKeyCount; ++i) {
    // Keys are indexed from 0 in read.keys but numbered from 1 in the file, hence the + 1 on both
    // sides.
    const int master = MasterIndex(i, read.keys[static_cast<size_t>(i)].block) + 1;
    const auto& top = tables[static_cast<size_t>(i + 1)];
    if (master == i + 1 || !top || listed[static_cast<size_t>(master)] ||
        (!top->Has("text") && !top->Has("codes"))) {
      continue;
    }
    // With another block the same codes line would belong to a different key, so it cannot be
    // edited in place.
    if (now.keys[static_cast<size_t>(i)].block != read.keys[static_cast<size_t>(i)].block) {
      return Anew(
          now, "a block whose codes it writes on its top-left key changed, and it is written anew");
    }
    // For key 1 with block 2x1 and master 8, home[8] becomes 1 and home[1] becomes 0.
    home[static_cast<size_t>(master)] = i + 1;
    home[static_cast<size_t>(i + 1)] = 0;  // its own codes are the master's
  }

  std::string appended;
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& before = read.key(n);
    const Key& after = now.key(n);
    if (before == after) continue;
    auto& own = tables[static_cast<size_t>(n)];
    auto& codes_home = tables[static_cast<size_t>(home[static_cast<size_t>(n)])];
    if (own) EditKey(n, before, after, *own);
    // A listed key gets its codes edited here, and so does an unlisted master through the top-left
    // key. A key with neither is appended as a new table.
    if (codes_home && home[static_cast<size_t>(n)] != 0) {
      EditCodes(n, before, after, *codes_home, &lost);
    } else if (!own) {
      appended += NewKey(n, after);
    }
  }

  if (read.settings != now.settings) {
    if (const toml::node* node = root.get("settings")) {
      const toml::table* table = node->as_table();
      if (!table || table->is_inline())
        return Anew(now, "its settings are written inline, and it is written anew");
      TableEdits settings(source, *table, &edits, &lost, "settings");
      EditSettings(read.settings, now.settings, settings);
    } else if (const std::string lines = SettingsLines(now.settings); !lines.empty()) {
      // Before the first key, where a file written anew has them.
      size_t at = original.size();
      if (const toml::array* keys = root["key"].as_array(); keys && !keys->empty()) {
        at = source.LineStart(source.Offset(keys->get(0)->source().begin));
        edits.push_back({at, at, "[settings]\n" + lines + "\n"});
      } else {
        // Put in front of the new keys already gathered, so that the settings come first.
        appended = "\n[settings]\n" + lines + appended;
      }
    }
  }
  if (read.codepage != now.codepage) {
    const std::string value = Quoted(now.codepage);
    if (const toml::node* node = root.get("codepage")) {
      edits.push_back(
          {source.Offset(node->source().begin), source.Offset(node->source().end), value});
    } else {
      // A top-level field must stand above the first table header, or TOML would make it part of
      // that table. The line after format, which must exist, is such a place.
      const size_t at = source.NextLine(source.Offset(root["format"].node()->source().end));
      edits.push_back({at, at, "codepage = " + value + "\n"});
    }
  }

  // Working from the end keeps the earlier offsets valid. Among insertions at one offset the later
  // pushed is applied later and ends up first, so codepage lands above a new [settings] even when
  // both go to the same place.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
  std::string text(original);
  for (const Edit& edit : edits) text.replace(edit.begin, edit.end - edit.begin, edit.text);
  if (!appended.empty()) {
    // Without this a header would be glued to an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += appended;
  }
  // What is written must read back as the layout, or the file is written anew.
  Layout again;
  // An empty string from ReadLayoutText means it was read without an error.
  if (!ReadLayoutText(text, "", &again).empty() || !(again == now)) {
    return Anew(now, "its keys could not be changed in place, and it is written anew");
  }
  return {text, lost};
}

}  // namespace tq780::layout
