// The ANSI code page that key labels are stored in, so that key table files exchange with
// the Windows tool: Windows-1252 for English, Big5 (CP950) for Traditional Chinese, GBK
// (CP936) for Simplified Chinese. TQ780_CODEPAGE names another one (e.g. 950 or GBK). The
// conversion itself is the layout library's; these are its forms for Qt's strings.
#pragma once

#include <QByteArray>
#include <QString>

#include "layout/code_page.h"
#include "tool/ui_language.h"

namespace tq780::tool {

class CodePage {
 public:
  // A name the system's converter knows ("CP950", "GBK"); a bare number n means "CPn".
  explicit CodePage(const QString& name);

  bool valid() const { return page_.valid(); }
  QString name() const { return QString::fromStdString(page_.name()); }
  const layout::CodePage& page() const { return page_; }

  // The bytes of text, at most max_bytes of them, never ending inside a character. A
  // character the code page cannot hold is stored as "?".
  QByteArray Encode(const QString& text, int max_bytes) const;
  // The text of bytes; a byte sequence that is no character gives U+FFFD.
  QString Decode(const QByteArray& bytes) const;

 private:
  layout::CodePage page_;
};

QString CodePageNameFor(UiLanguage language);

// The code page for labels: TQ780_CODEPAGE when set and non-empty, else the language's.
// *override_error is set to the variable's value when it names no usable code page; the
// language's code page is used then.
CodePage LabelCodePage(UiLanguage language, QString* override_error);

}  // namespace tq780::tool
