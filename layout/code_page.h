// The code page that key labels are stored in inside a key table: Windows-1252 for English,
// Big5 (CP950) for Traditional Chinese, GBK (CP936) for Simplified Chinese, or any other
// name the system's converter knows. Labels are UTF-8 everywhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tq780::layout {

class CodePage {
 public:
  // A name the system's converter knows ("CP950", "GBK", "cp1252"); a bare number n
  // means "CPn".
  explicit CodePage(std::string_view name);

  bool valid() const { return valid_; }
  // The canonical name ("CP1252").
  const std::string& name() const { return name_; }

  // The bytes of UTF-8 text, at most max_bytes of them, never ending inside a character.
  // Nothing when some character of the text has no place in the code page (or the text is
  // no UTF-8); *bad is then that character.
  std::optional<std::string> Encode(std::string_view utf8, int max_bytes,
                                    std::string* bad = nullptr) const;
  // As Encode, with "?" for each character the code page cannot hold.
  std::string EncodeLossy(std::string_view utf8, int max_bytes) const;
  // The UTF-8 text of bytes; a byte sequence that is no character gives U+FFFD.
  std::string Decode(std::string_view bytes) const;

 private:
  std::string name_;
  bool valid_ = false;
};

// The three code pages a layout file names: "cp1252", "cp950", "cp936" (any case).
// Nothing for another name.
std::optional<CodePage> LayoutCodePage(std::string_view name);
// The layout file's name of a code page ("cp950"), from its canonical name.
std::string LayoutCodePageName(const CodePage& page);

}  // namespace tq780::layout
