// The tool's key table file: one record of 13,192 bytes, 16-bit little-endian numbers, no
// header. Labels are stored in a code page, line breaks as CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/code_page.h"
#include "layout/layout.h"

namespace tq780::layout {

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
std::array<uint8_t, kLabelBytes> LabelField(std::string_view bytes);
// The bytes of a label field up to its NUL (all of it when it has none).
std::string LabelBytes(const std::array<uint8_t, kLabelBytes>& field);

// A label's text as a key shows it ("\n" breaks) and as a key table stores it (CR LF).
std::string LabelToFileText(std::string_view label);
std::string FileTextToLabel(std::string_view text);

std::vector<uint8_t> RecordBytes(const KeyFileRecord& record);
// Reads a record from the front of bytes; bytes missing at the end read as zero.
KeyFileRecord RecordOfBytes(const uint8_t* bytes, size_t size);

// A field out of its range, the first found.
struct RecordFault {
  enum Kind { kNone, kSpan, kCodeCount, kCode, kKeyId } kind = kNone;
  int key_number = 0;  // 1..84
};
RecordFault FindRecordFault(const KeyFileRecord& record);

// What no keyboard can be although each field is in range, for a record that passed
// FindRecordFault: a speed outside 0..63, a block that reaches past the grid or over
// another, a key id that is not the master of the block the key lies in.
struct LayoutFault {
  enum Kind { kNone, kSpeed, kBlock, kKeyId } kind = kNone;
  int key_number = 0;  // 1..84; 0 for the speed
};
LayoutFault FindLayoutFault(const KeyFileRecord& record);
// An English sentence for either fault ("key 7 has a code count outside 0 to 64").
std::string Describe(const RecordFault& fault);
std::string Describe(const LayoutFault& fault);

// The layout of a record that passed both checks, labels read with page. The settings are
// the buzzer and the delay (63 - Speed).
Layout RecordToLayout(const KeyFileRecord& record, const CodePage& page);

// The record of a layout whose blocks pass CheckBlocks. A label is written with the bytes
// it was read with while it is unchanged, else in page; a setting that is absent is the
// tool's start value (buzzer on, speed 63). Empty when a label the code page cannot hold
// was given, else a message naming that key.
std::string LayoutToRecord(const Layout& layout, const CodePage& page, KeyFileRecord* record);

// The first key whose label LayoutToRecord cannot write in page, 0 when there is none;
// *bad is the character the code page cannot hold.
int FindUnwritableLabel(const Layout& layout, const CodePage& page, std::string* bad);

// The bytes of one label as LayoutToRecord writes it, before it is cut to the field; the
// message when the code page cannot hold it.
std::string LabelFileBytes(const Key& key, int number, const CodePage& page, std::string* bytes);

}  // namespace tq780::layout
