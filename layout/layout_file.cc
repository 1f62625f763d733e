/*
 * Reads a TOML text into a Layout and writes a Layout as such a text. Reading goes in a fixed
 * order: the format line, the code page (which ReadKey needs to decode label bytes), settings and
 * keys, then the blocks as a whole, and last the move of codes to master keys. It fills a local
 * Layout and copies it out at the end, so a failed read leaves the caller's layout as it was.
 * Errors travel as strings, an empty one meaning success, and the first ends the reading.
 * WriteLayoutText mirrors the move of codes, so that its text reads back with codes on the same
 * keys.
 */
#include "layout/layout_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <set>

#include "layout/code_page.h"
#include "layout/key_table.h"
#include "layout/strokes.h"
#include "layout/text_codes.h"
#include "protocol/nearest_name.h"

namespace tq780::layout {

namespace {

// An error at a place of the file, and of a key when known.
class Where {
 public:
  explicit Where(const std::string& name) : name_(name) {}
  // A key of 0 leaves the key out, for faults outside a [[key]] or found before its number is
  // known.
  std::string At(const toml::source_region& place, int key, const std::string& message) const {
    std::string out = name_ + ":" + std::to_string(place.begin.line) + ":" +
                      std::to_string(place.begin.column) + ": ";
    if (key > 0) out += "key " + std::to_string(key) + ": ";
    return out + message;
  }
  std::string File(const std::string& message) const { return name_ + ": " + message; }

 private:
  // A reference, not a copy: the string given to the constructor must outlive this object.
  // ReadLayoutText passes its own parameter, which does.
  const std::string& name_;
};

// Takes a TOML boolean and nothing that could be converted to one, so buzzer = 1 is refused. On
// false *out is left alone.
bool ReadBool(const toml::node& node, std::optional<bool>* out) {
  if (!node.is_boolean()) return false;
  *out = node.as_boolean()->get();
  return true;
}

std::string ReadSettings(const toml::table& table, const Where& where, Settings* settings) {
  // toml++ keeps a table sorted by key, so of two faulty settings the one reported is the first by
  // name, not by place in the file. A setting the table does not name stays absent.
  for (auto&& [name, node] : table) {
    const std::string_view key = name.str();
    if (key == "buzzer" || key == "msr-sentinels" || key == "msr-cr") {
      std::optional<bool>* target = key == "buzzer"          ? &settings->buzzer
                                    : key == "msr-sentinels" ? &settings->msr_sentinels
                                                             : &settings->msr_cr;
      if (!ReadBool(node, target)) {
        return where.At(node.source(), 0, std::string(key) + " must be true or false");
      }
    } else if (key == "delay") {
      // value_exact does not convert, so 20.0 and "20" are refused. The range is tested on the
      // 64-bit value, before the cast to int could change a huge number into a valid one.
      const std::optional<int64_t> delay = node.value_exact<int64_t>();
      if (!delay || *delay < 0 || *delay > kMaxDelay) {
        return where.At(node.source(), 0, "delay must be a whole number from 0 to 63");
      }
      settings->delay = static_cast<int>(*delay);
    } else if (key == "type") {
      const std::optional<std::string_view> type = node.value_exact<std::string_view>();
      // A value that is not a string ends up as nullopt as well, so both mistakes share one
      // message.
      const std::optional<KeyboardType> known = type ? ParseKeyboardType(*type) : std::nullopt;
      if (!known) {
        return where.At(node.source(), 0,
                        "type must be \"us\", \"german\", \"french\" or \"spanish\"");
      }
      settings->type = known;
    } else {
      return where.At(name.source(), 0,
                      "unknown setting \"" + std::string(key) + "\"" +
                          DidYouMean(key, {"buzzer", "delay", "msr-sentinels", "msr-cr", "type"}));
    }
  }
  return {};
}

std::string ReadKey(const toml::table& table, const Where& where, const CodePage& page,
                    Layout* layout, std::set<int>* seen) {
  // The number is read before the other fields because it picks the key to fill and lets later
  // errors name it.
  const toml::node* number_node = table.get("number");
  if (!number_node) return where.At(table.source(), 0, "a [[key]] without its number");
  const std::optional<int64_t> number = number_node->value_exact<int64_t>();
  if (!number || *number < 1 || *number > kKeyCount) {
    return where.At(number_node->source(), 0, "number must be a whole number from 1 to 84");
  }
  const int n = static_cast<int>(*number);
  // insert reports false when the number was there already. The set lives across the calls for one
  // file, and ReadLayoutText asks it afterwards which master keys were listed.
  if (!seen->insert(n).second) return where.At(number_node->source(), n, "listed twice");
  Key& key = layout->key(n);

  const toml::node* text = table.get("text");
  const toml::node* codes = table.get("codes");
  // Both fields set key.codes, so with both present the table's sort order would decide which one
  // stays.
  if (text && codes) return where.At(codes->source(), n, "both text and codes");
  for (auto&& [name, node] : table) {
    const std::string_view field = name.str();
    if (field == "number") continue;
    if (field != "label" && field != "label-bytes" && field != "text" && field != "codes" &&
        field != "block") {
      return where.At(
          name.source(), n,
          "unknown field \"" + std::string(field) + "\"" +
              DidYouMean(field, {"number", "label", "label-bytes", "text", "codes", "block"}));
    }
    // The number was handled above; each other field is a string in the file, even the byte lists.
    const std::optional<std::string_view> value = node.value_exact<std::string_view>();
    if (!value) return where.At(node.source(), n, std::string(field) + " must be a string");
    if (field == "label") {
      // A key table ends a label at its first NUL: what followed would be lost unseen.
      if (value->find('\0') != std::string_view::npos)
        return where.At(node.source(), n, "a label cannot hold U+0000");
      key.label = std::string(*value);
    } else if (field == "label-bytes") {
      const CompiledText bytes = ParseCodes(*value, kLabelBytes);
      if (!bytes.ok()) {
        return where.At(node.source(), n,
                        "label-bytes, column " + std::to_string(bytes.column) + ": " + bytes.error);
      }
      const auto nul = std::find(bytes.codes.begin(), bytes.codes.end(), 0);
      if (nul != bytes.codes.end()) {
        // The position counts from 1: "41 00" is reported as byte 2.
        return where.At(node.source(), n,
                        "label-bytes: byte " + std::to_string(nul - bytes.codes.begin() + 1) +
                            " is 00, which ends a label in a key table");
      }
      const std::string stored(bytes.codes.begin(), bytes.codes.end());
      // The bytes are decoded with the code page of this file. The text is kept beside them
      // because the writers compare it with the label to see whether the bytes still apply.
      key.stored = StoredLabel{stored, FileTextToLabel(page.Decode(stored))};
    } else if (field == "text" || field == "codes") {
      const CompiledText compiled = field == "text" ? CompileText(*value) : ParseKeyCodes(*value);
      if (!compiled.ok()) {
        // Two columns appear in the message: At gives the place of the value in the file,
        // compiled.column the place inside the string, as in "keys.toml:4:8: key 5: text, column
        // 4".
        return where.At(node.source(), n,
                        std::string(field) + ", column " + std::to_string(compiled.column) + ": " +
                            compiled.error);
      }
      key.codes = compiled.codes;
    } else {
      const std::optional<Block> block = ParseBlock(*value);
      if (!block) {
        return where.At(node.source(), n, "block must be \"1x1\", \"2x1\", \"1x2\" or \"2x2\"");
      }
      key.block = *block;
    }
  }
  // Bytes without a label: the label is what they read as.
  if (key.stored && !table.get("label")) key.label = key.stored->text;
  return {};
}

// Makes a TOML basic string. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in
// the file, while quotes, backslashes and control characters are escaped, which keeps a label with
// line breaks on one line.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, a UTF-8 byte would be negative, pass the test for c < 0x20 and index
    // kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Whether the text of a line holds a quote that is never closed (a comment aside).
bool OpensQuoteItDoesNotClose(std::string_view line) {
  // The quote character that is open at this point, 0 when outside quotes.
  char open = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (open == 0) {
      // Outside quotes a # starts a comment, and quotes after it do not count. Inside quotes it is
      // plain text and never gets here.
      if (ch == '#') return false;
      if (ch == '"' || ch == '\'') {
        // """ and ''' begin a text of several lines, which toml++ names well enough.
        if (line.substr(i, 3) == std::string(3, ch)) return false;
        open = ch;
      }
    } else if (ch == '\\' && open == '"') {
      // Steps over the escaped character, so that \" does not close the text. Texts in single
      // quotes have no escapes in TOML, hence the test for the double quote.
      ++i;
    } else if (ch == open) {
      open = 0;
    }
  }
  return open != 0;
}

// What the parser found, in words for the person who wrote the file: the parser's own
// description names its grammar, not the fault.
std::string PlainParseError(std::string_view text, const toml::parse_error& error) {
  const size_t wanted = error.source().begin.line;
  size_t start = 0;
  for (size_t line = 1; line < wanted && start != std::string_view::npos; ++line) {
    start = text.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  // start may equal the size when the text ends in a line break; substr then gives an empty line,
  // while a larger start would make it throw.
  if (start != std::string_view::npos && start <= text.size()) {
    std::string_view line = text.substr(start);
    line = line.substr(0, line.find('\n'));
    if (OpensQuoteItDoesNotClose(line)) {
      return "a text in quotes is not closed: end it with a quote on the same line";
    }
  }
  return "this is not a line of a layout file (name = value, [settings] or [[key]]): " +
         std::string(error.description());
}

}  // namespace

std::string ReadLayoutText(std::string_view text, const std::string& name, Layout* layout) {
  const Where where(name);
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    return where.At(error.source(), 0, PlainParseError(text, error));
  }

  const toml::node* format = root.get("format");
  if (!format)
    return where.File("no format line (format = \"" + std::string(kLayoutFormat) + "\")");
  // A format that is not a string gives an empty optional, which equals no string, so it gets this
  // message too.
  if (format->value_exact<std::string_view>() != std::string_view(kLayoutFormat)) {
    return where.At(format->source(), 0,
                    "not a layout of format \"" + std::string(kLayoutFormat) + "\"");
  }

  Layout out;
  // The page for a file without a codepage line. A codepage line replaces it, or ends the reading
  // in its own branch, so the test for a missing page further down concerns cp1252 alone.
  std::optional<CodePage> page = LayoutCodePage("cp1252");
  if (const toml::node* codepage = root.get("codepage")) {
    const std::optional<std::string_view> value = codepage->value_exact<std::string_view>();
    page = value ? LayoutCodePage(*value) : std::nullopt;
    if (!page) {
      return where.At(codepage->source(), 0, "codepage must be \"cp1252\", \"cp950\" or \"cp936\"");
    }
  }
  if (!page) return where.File("the system has no converter for cp1252");
  out.codepage = LayoutCodePageName(*page);

  // Numbers of the keys the file lists, filled by ReadKey.
  std::set<int> seen;
  for (auto&& [key, node] : root) {
    const std::string_view field = key.str();
    if (field == "format" || field == "codepage") continue;
    if (field == "settings") {
      if (!node.is_table()) return where.At(node.source(), 0, "settings must be a table");
      if (std::string error = ReadSettings(*node.as_table(), where, &out.settings);
          !error.empty()) {
        return error;
      }
    } else if (field == "key") {
      const toml::array* keys = node.as_array();
      // Refuses key = 5 and a single [key] table. The check also guarantees that as_table gives a
      // table for each entry, here and in the search for a block's place below.
      if (!keys || !keys->is_array_of_tables()) {
        return where.At(node.source(), 0, "key must be a list of [[key]] tables");
      }
      for (const toml::node& entry : *keys) {
        if (std::string error = ReadKey(*entry.as_table(), where, *page, &out, &seen);
            !error.empty()) {
          return error;
        }
      }
    } else {
      return where.At(key.source(), 0,
                      "unknown field \"" + std::string(field) + "\"" +
                          DidYouMean(field, {"format", "codepage", "settings", "key"}));
    }
  }

  // Waits until all keys are read, because whether blocks overlap depends on more than one key.
  if (const BlockFault fault = CheckBlocks(out)) {
    // The Layout does not record where its values stood, so the tables are searched again for the
    // faulty key. place stays null when that key has no block line, and the error then names the
    // file alone.
    const toml::node* place = nullptr;
    if (const toml::array* keys = root["key"].as_array()) {
      for (const toml::node& entry : *keys) {
        const toml::table& table = *entry.as_table();
        if (table["number"].value_exact<int64_t>() == fault.key_number) place = table.get("block");
      }
    }
    return place ? where.At(place->source(), fault.key_number, fault.message)
                 : where.File(fault.message);
  }
  // Codes written on the top-left key of a block belong to the block: the master key sends
  // them, and the other keys go out empty. Where the file lists the master too, it says
  // exactly which key holds what, as written files do.
  for (int i = 0; i < kKeyCount; ++i) {
    Key& top_left = out.keys[static_cast<size_t>(i)];
    const int master = MasterIndex(i, top_left.block);
    // Skips keys that are their own master, blocks without codes on the top-left key, and blocks
    // whose master is listed. seen holds key numbers and master is an index: a 2x2 block on key 8
    // has master index 14, so 15 is looked up.
    if (master == i || top_left.codes.empty() || seen.count(master + 1)) continue;
    // An unlisted master got no codes from the file, so nothing is overwritten.
    out.keys[static_cast<size_t>(master)].codes = std::move(top_left.codes);
    // A vector that was moved from has no guaranteed content; the top-left key must be empty.
    top_left.codes.clear();
  }
  *layout = out;
  return {};
}

std::string WriteLayoutText(const Layout& layout) {
  std::string out;
  out += "format = " + Quoted(kLayoutFormat) + "\n";
  out += "codepage = " + Quoted(layout.codepage) + "\n";
  const Settings& s = layout.settings;
  // Tests whether each setting is present, not its value, so delay 0 and a buzzer that is off are
  // still written. With none present the section is left out.
  if (s.buzzer || s.delay || s.msr_sentinels || s.msr_cr || s.type) {
    out += "\n[settings]\n";
    auto flag = [&out](const char* name, const std::optional<bool>& value) {
      if (value) out += std::string(name) + " = " + (*value ? "true" : "false") + "\n";
    };
    flag("buzzer", s.buzzer);
    if (s.delay) out += "delay = " + std::to_string(*s.delay) + "\n";
    flag("msr-sentinels", s.msr_sentinels);
    flag("msr-cr", s.msr_cr);
    if (s.type) out += "type = " + Quoted(KeyboardTypeName(*s.type)) + "\n";
  }

  // A master listed beside a top-left key with codes of its own keeps those codes where
  // they are when the file is read again.
  std::set<int> pinned;
  for (int i = 0; i < kKeyCount; ++i) {
    const Key& top_left = layout.keys[static_cast<size_t>(i)];
    const int master = MasterIndex(i, top_left.block);
    // Pins by number: key 5 as a 2x1 block has master index 11, so key 12 is pinned.
    if (master != i && !top_left.codes.empty()) pinned.insert(master + 1);
  }
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& key = layout.key(n);
    // A pinned key is written even when it is default. Left out, it would count as unlisted on
    // reading, and the codes of the top-left key would move to it.
    if (IsDefaultKey(key, n) && !pinned.count(n)) continue;
    out += "\n[[key]]\nnumber = " + std::to_string(n) + "\n";
    out += "label = " + Quoted(key.label) + "\n";
    // The bytes go along where the text alone would not give them back.
    if (key.stored && key.stored->text == key.label) {
      const std::vector<uint8_t> bytes(key.stored->bytes.begin(), key.stored->bytes.end());
      out += "label-bytes = " + Quoted(CodesToHex(bytes)) + "\n";
    }
    if (!key.codes.empty()) {
      // The reader takes the codes from the hexadecimal string alone; the stroke names stand
      // behind a # and are ignored.
      out +=
          "codes = " + Quoted(CodesToHex(key.codes)) + "  # " + JoinedStrokeNames(key.codes) + "\n";
    }
    // 1x1 is what a key starts with on reading, so it needs no line.
    if (key.block != Block::k1x1) out += "block = " + Quoted(BlockName(key.block)) + "\n";
  }
  return out;
}

}  // namespace tq780::layout
