#include "tool/code_page.h"

#include <iconv.h>

#include <QList>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace tq780::tool {

namespace {

// One conversion descriptor for the span of one call.
class Converter {
 public:
  Converter(const QString& to, const QString& from)
      : cd_(iconv_open(to.toLatin1().constData(), from.toLatin1().constData())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in; false when some of it cannot be converted.
  bool Whole(const QByteArray& in, QByteArray* out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.constData());
    size_t src_left = static_cast<size_t>(in.size());
    char buffer[64];
    out->clear();
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out->append(buffer, static_cast<int>(dst - buffer));
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

  // Converts from the front of in, stopping at the first sequence it cannot convert;
  // *consumed says how far it got.
  void Prefix(const char* in, size_t size, QByteArray* out, size_t* consumed, int* error) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t src_left = size;
    char buffer[256];
    *error = 0;
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out->append(buffer, static_cast<int>(dst - buffer));
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
        *error = errno;
        break;
      }
    }
    *consumed = size - src_left;
  }

 private:
  iconv_t cd_;
};

QString Canonical(const QString& name) {
  QString trimmed = name.trimmed();
  bool number = false;
  trimmed.toInt(&number);
  return number ? QStringLiteral("CP") + trimmed : trimmed;
}

}  // namespace

CodePage::CodePage(const QString& name) : name_(Canonical(name)) {
  valid_ = !name_.isEmpty() && Converter(name_, QStringLiteral("UTF-8")).ok() &&
           Converter(QStringLiteral("UTF-8"), name_).ok();
}

QByteArray CodePage::Encode(const QString& text, int max_bytes) const {
  QByteArray result;
  if (!valid_) return result;
  Converter to(name_, QStringLiteral("UTF-8"));
  QByteArray unknown;
  to.Whole(QByteArrayLiteral("?"), &unknown);
  // One character at a time, so that the cut falls between characters.
  const QList<uint> characters = text.toUcs4();
  for (uint c : characters) {
    QByteArray bytes;
    if (!to.Whole(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8(), &bytes) ||
        bytes.isEmpty()) {
      bytes = unknown;
    }
    if (result.size() + bytes.size() > max_bytes) break;
    result += bytes;
  }
  return result;
}

QString CodePage::Decode(const QByteArray& bytes) const {
  if (!valid_) return QString();
  Converter from(QStringLiteral("UTF-8"), name_);
  QByteArray utf8;
  const char* in = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    size_t consumed = 0;
    int error = 0;
    from.Prefix(in, left, &utf8, &consumed, &error);
    in += consumed;
    left -= consumed;
    if (error == 0) break;
    // Not a character of this code page, or a lead byte cut off at the end of the field.
    utf8 += QString(QChar::ReplacementCharacter).toUtf8();
    ++in;
    --left;
  }
  return QString::fromUtf8(utf8);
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
  return QStringLiteral("CP1252");
}

CodePage LabelCodePage(UiLanguage language, QString* override_error) {
  const char* value = std::getenv("TQ780_CODEPAGE");
  if (value && *value) {
    CodePage chosen{QString::fromLocal8Bit(value)};
    if (chosen.valid()) return chosen;
    if (override_error) *override_error = QString::fromLocal8Bit(value);
  }
  return CodePage(CodePageNameFor(language));
}

}  // namespace tq780::tool
