/*
 * Converts between Qt's byte arrays and the layout library's containers and leaves the rules of
 * the format to that library. Pointers travel with an explicit length, so zero bytes inside a
 * label field or a record do not end the copy early.
 */
#include "tool/key_file_record.h"

#include <string_view>

namespace tq780::tool {

std::array<uint8_t, kLabelBytes> LabelField(const QByteArray& bytes) {
  return layout::LabelField(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QByteArray LabelBytes(const std::array<uint8_t, kLabelBytes>& field) {
  const std::string bytes = layout::LabelBytes(field);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray SerializeKeyFileRecord(const KeyFileRecord& record) {
  const std::vector<uint8_t> bytes = layout::RecordBytes(record);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

KeyFileRecord ParseKeyFileRecord(const QByteArray& bytes) {
  return layout::RecordOfBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()));
}

}  // namespace tq780::tool
