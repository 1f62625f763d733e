// The key table file: one record of 13,192 bytes, 16-bit little-endian numbers, no header.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace tq780::tool {

inline constexpr int kKeyCount = 84;
inline constexpr int kLabelBytes = 21;
inline constexpr int kCodeSlots = 64;
inline constexpr int kKeyEntryBytes = 157;
inline constexpr int kKeyFileRecordBytes = 4 + kKeyCount * kKeyEntryBytes;  // 13,192

struct KeyEntry {
  std::array<uint8_t, kLabelBytes> KeyLabel{};  // label, NUL, blanks; no NUL when full
  int16_t SpanW = 0;
  int16_t SpanH = 0;
  int16_t KeyId = 0;
  int16_t CodeCount = 0;
  std::array<int16_t, kCodeSlots> Codes{};
};

struct KeyFileRecord {
  int16_t BuzzerOn = 0;  // -1 when the buzzer is on; any value but 0 reads as on
  int16_t Speed = 0;
  std::array<KeyEntry, kKeyCount> Keys{};
};

// The label field of bytes: the bytes, a NUL when there is room, blanks to the end.
std::array<uint8_t, kLabelBytes> LabelField(const QByteArray& bytes);
// The bytes of a label field up to its NUL (all of it when it has none).
QByteArray LabelBytes(const std::array<uint8_t, kLabelBytes>& field);

QByteArray SerializeKeyFileRecord(const KeyFileRecord& record);
// Reads a record from the front of bytes; bytes missing at the end read as zero.
KeyFileRecord ParseKeyFileRecord(const QByteArray& bytes);

// What makes a record unusable for the window, the first found.
struct RecordFault {
  enum Kind { kNone, kSpan, kCodeCount, kCode, kKeyId } kind = kNone;
  int key_number = 0;  // 1..84
};
RecordFault FindRecordFault(const KeyFileRecord& record);

}  // namespace tq780::tool
