/*
 * Passes Qt strings as UTF-8 through the layout library's converter, and picks the code page for
 * key labels from the environment or the interface language.
 */
#include "tool/code_page.h"

#include <cstdlib>

namespace tq780::tool {

CodePage::CodePage(const QString& name) : page_(name.toStdString()) {}

QByteArray CodePage::Encode(const QString& text, int max_bytes) const {
  const std::string bytes = page_.EncodeLossy(text.toStdString(), max_bytes);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString CodePage::Decode(const QByteArray& bytes) const {
  // The length goes along with the pointer, so a zero byte inside the field does not end the text.
  return QString::fromStdString(
      page_.Decode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

QString CodePageNameFor(UiLanguage language) {
  switch (language) {
    case UiLanguage::kTraditionalChinese:
      return QStringLiteral("CP950");
    case UiLanguage::kSimplifiedChinese:
      return QStringLiteral("CP936");
    case UiLanguage::kEnglish:
      break;
  }
  // After the switch, so a value that matches no case still gets a page.
  return QStringLiteral("CP1252");
}

CodePage LabelCodePage(UiLanguage language, QString* override_error) {
  const char* value = std::getenv("TQ780_CODEPAGE");
  if (value && *value) {
    CodePage chosen{QString::fromLocal8Bit(value)};
    if (chosen.valid()) return chosen;
    // Written only here: a caller that tests it must pass it in empty.
    if (override_error) *override_error = QString::fromLocal8Bit(value);
  }
  return CodePage(CodePageNameFor(language));
}

}  // namespace tq780::tool
