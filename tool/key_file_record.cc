#include "tool/key_file_record.h"

#include <algorithm>

namespace tq780::tool {

namespace {

void Put16(QByteArray& out, int offset, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out[offset] = static_cast<char>(bits & 0xFF);
  out[offset + 1] = static_cast<char>(bits >> 8);
}

int16_t Get16(const QByteArray& in, int offset) {
  const auto low = static_cast<uint8_t>(in[offset]);
  const auto high = static_cast<uint8_t>(in[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

constexpr int EntryOffset(int index) { return 4 + kKeyEntryBytes * index; }

}  // namespace

std::array<uint8_t, kLabelBytes> LabelField(const QByteArray& bytes) {
  std::array<uint8_t, kLabelBytes> field;
  field.fill(' ');
  const int length = std::min<int>(static_cast<int>(bytes.size()), kLabelBytes);
  std::copy_n(bytes.constData(), length, field.begin());
  if (length < kLabelBytes) field[length] = 0;
  return field;
}

QByteArray LabelBytes(const std::array<uint8_t, kLabelBytes>& field) {
  const auto end = std::find(field.begin(), field.end(), 0);
  return QByteArray(reinterpret_cast<const char*>(field.data()),
                    static_cast<int>(end - field.begin()));
}

QByteArray SerializeKeyFileRecord(const KeyFileRecord& record) {
  QByteArray out(kKeyFileRecordBytes, '\0');
  Put16(out, 0, record.BuzzerOn);
  Put16(out, 2, record.Speed);
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyEntry& entry = record.Keys[i];
    const int at = EntryOffset(i);
    std::copy(entry.KeyLabel.begin(), entry.KeyLabel.end(), out.begin() + at);
    Put16(out, at + 21, entry.SpanW);
    Put16(out, at + 23, entry.SpanH);
    Put16(out, at + 25, entry.KeyId);
    Put16(out, at + 27, entry.CodeCount);
    for (int j = 0; j < kCodeSlots; ++j) Put16(out, at + 29 + 2 * j, entry.Codes[j]);
  }
  return out;
}

KeyFileRecord ParseKeyFileRecord(const QByteArray& bytes) {
  QByteArray in = bytes.left(kKeyFileRecordBytes);
  in.append(QByteArray(kKeyFileRecordBytes - in.size(), '\0'));
  KeyFileRecord record;
  record.BuzzerOn = Get16(in, 0);
  record.Speed = Get16(in, 2);
  for (int i = 0; i < kKeyCount; ++i) {
    KeyEntry& entry = record.Keys[i];
    const int at = EntryOffset(i);
    std::copy_n(in.constBegin() + at, kLabelBytes, entry.KeyLabel.begin());
    entry.SpanW = Get16(in, at + 21);
    entry.SpanH = Get16(in, at + 23);
    entry.KeyId = Get16(in, at + 25);
    entry.CodeCount = Get16(in, at + 27);
    for (int j = 0; j < kCodeSlots; ++j) entry.Codes[j] = Get16(in, at + 29 + 2 * j);
  }
  return record;
}

RecordFault FindRecordFault(const KeyFileRecord& record) {
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyEntry& entry = record.Keys[i];
    const int key = i + 1;
    auto unit = [](int16_t span) { return span == 1 || span == 2; };
    if (!unit(entry.SpanW) || !unit(entry.SpanH)) return {RecordFault::kSpan, key};
    if (entry.CodeCount < 0 || entry.CodeCount > kCodeSlots) return {RecordFault::kCodeCount, key};
    for (int j = 0; j < entry.CodeCount; ++j) {
      if (entry.Codes[j] < 0 || entry.Codes[j] > 255) return {RecordFault::kCode, key};
    }
    if (entry.KeyId < -1 || entry.KeyId >= kKeyCount) return {RecordFault::kKeyId, key};
  }
  return {};
}

}  // namespace tq780::tool
