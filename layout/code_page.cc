#include "layout/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>

namespace tq780::layout {

namespace {

// One conversion descriptor for the span of one call.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts from the front of in, stopping at the first sequence it cannot convert;
  // returns how much of in it took. *failed when it stopped before the end.
  size_t Prefix(std::string_view in, std::string* out, bool* failed) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[256];
    *failed = false;
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out->append(buffer, static_cast<size_t>(dst - buffer));
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
        *failed = true;
        break;
      }
    }
    // A stateful code page ends in its initial state.
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    return in.size() - src_left;
  }

  bool Whole(std::string_view in, std::string* out) {
    out->clear();
    bool failed = false;
    Prefix(in, out, &failed);
    return !failed;
  }

 private:
  iconv_t cd_;
};

std::string Canonical(std::string_view name) {
  std::string trimmed(name);
  trimmed.erase(0, trimmed.find_first_not_of(" \t"));
  trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
  const bool number =
      !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
  if (number) return "CP" + trimmed;
  std::transform(trimmed.begin(), trimmed.end(), trimmed.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return trimmed;
}

// The length of the UTF-8 sequence that starts with lead, 0 for no lead byte.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

CodePage::CodePage(std::string_view name) : name_(Canonical(name)) {
  valid_ = !name_.empty() && Converter(name_, "UTF-8").ok() && Converter("UTF-8", name_).ok();
}

std::optional<std::string> CodePage::Encode(std::string_view utf8, int max_bytes,
                                            std::string* bad) const {
  if (!valid_) return std::nullopt;
  Converter to(name_, "UTF-8");
  std::string result;
  // One character at a time, so that the cut falls between characters. Every character
  // is checked, also those beyond the cut.
  bool full = false;
  for (size_t at = 0; at < utf8.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(utf8[at]));
    const std::string_view character = utf8.substr(at, length == 0 ? 1 : length);
    std::string bytes;
    if (length == 0 || character.size() < length || !to.Whole(character, &bytes) || bytes.empty()) {
      if (bad) *bad = std::string(character);
      return std::nullopt;
    }
    if (!full && result.size() + bytes.size() <= static_cast<size_t>(max_bytes)) {
      result += bytes;
    } else {
      full = true;
    }
    at += character.size();
  }
  return result;
}

std::string CodePage::EncodeLossy(std::string_view utf8, int max_bytes) const {
  if (!valid_) return {};
  Converter to(name_, "UTF-8");
  std::string unknown;
  to.Whole("?", &unknown);
  std::string result;
  for (size_t at = 0; at < utf8.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(utf8[at]));
    const std::string_view character = utf8.substr(at, length == 0 ? 1 : length);
    std::string bytes;
    if (length == 0 || character.size() < length || !to.Whole(character, &bytes) || bytes.empty()) {
      bytes = unknown;
    }
    if (result.size() + bytes.size() > static_cast<size_t>(max_bytes)) break;
    result += bytes;
    at += character.size();
  }
  return result;
}

std::string CodePage::Decode(std::string_view bytes) const {
  if (!valid_) return {};
  Converter from("UTF-8", name_);
  std::string utf8;
  while (!bytes.empty()) {
    bool failed = false;
    const size_t taken = from.Prefix(bytes, &utf8, &failed);
    bytes.remove_prefix(taken);
    if (!failed) break;
    // Not a character of this code page, or a lead byte cut off at the end of the field.
    utf8 += "\xEF\xBF\xBD";
    bytes.remove_prefix(1);
  }
  return utf8;
}

std::optional<CodePage> LayoutCodePage(std::string_view name) {
  const std::string canonical = Canonical(name);
  if (canonical != "CP1252" && canonical != "CP950" && canonical != "CP936") return std::nullopt;
  CodePage page(canonical);
  if (!page.valid()) return std::nullopt;
  return page;
}

std::string LayoutCodePageName(const CodePage& page) {
  std::string name = page.name();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace tq780::layout
