/*
 * Turns the raw bytes of a key table into a KeyFileRecord and that into a Layout, and back. For
 * reading, RecordOfBytes takes the values as they are, FindRecordFault checks single fields,
 * FindLayoutFault checks how they fit together and RecordToLayout builds the layout. For writing,
 * LayoutToRecord encodes the labels and RecordBytes lays out the bytes. Label bytes that would not
 * survive decoding and encoding are carried along in the key, so an unedited label is written back
 * as it was read.
 */
#include "layout/key_table.h"

#include <algorithm>
#include <cstdio>

namespace tq780::layout {

namespace {

// Stores the low byte first whatever the machine's own order; -1 becomes FF FF.
void Put16(std::vector<uint8_t>& out, size_t offset, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out[offset] = static_cast<uint8_t>(bits & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t Get16(const std::vector<uint8_t>& in, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8)));
}

// Four bytes, buzzer and speed, come before the entries. An entry takes 157 bytes (21 of label,
// four 16-bit fields, 64 codes), so key 2 starts at offset 161 and the last entry ends at 13,192.
constexpr size_t EntryOffset(int index) {
  return 4 + static_cast<size_t>(kKeyEntryBytes) * static_cast<size_t>(index);
}

// from must not be empty: at would then not advance and the loop would not end.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text.substr(at, from.size()) == from) {
      out += to;
      at += from.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// "\"é\" (U+00E9)", or U+0081 alone for a character that shows nothing.
std::string CharacterName(const std::string& utf8) {
  uint32_t code = 0;
  const auto lead = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
  // The lead byte gives the number of bytes that follow and the mask for its own bits: for é (C3
  // A9) extra is 1, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra && i < static_cast<int>(utf8.size()); ++i)
    code = (code << 6) | (static_cast<unsigned char>(utf8[static_cast<size_t>(i)]) & 0x3F);
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  const bool invisible = code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0xAD ||
                         (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
                         code == 0xFEFF;
  return invisible ? std::string(number) : "\"" + utf8 + "\" (" + number + ")";
}

}  // namespace

std::array<uint8_t, kLabelBytes> LabelField(std::string_view bytes) {
  std::array<uint8_t, kLabelBytes> field;
  field.fill(' ');
  const size_t length = std::min<size_t>(bytes.size(), kLabelBytes);
  std::copy_n(bytes.data(), length, field.begin());
  // The end mark goes in only when there is room: a label of the full 21 bytes has none, and
  // LabelBytes then takes the whole field. After the mark the spaces stay.
  if (length < kLabelBytes) field[length] = 0;
  return field;
}

std::string LabelBytes(const std::array<uint8_t, kLabelBytes>& field) {
  const auto end = std::find(field.begin(), field.end(), 0);
  return std::string(field.begin(), end);
}

// Line ends are first folded to LF, so a CR LF already in the label does not become CR CR LF.
std::string LabelToFileText(std::string_view label) {
  return Replace(Replace(label, "\r\n", "\n"), "\n", "\r\n");
}

std::string FileTextToLabel(std::string_view text) { return Replace(text, "\r\n", "\n"); }

std::vector<uint8_t> RecordBytes(const KeyFileRecord& record) {
  std::vector<uint8_t> out(kKeyFileRecordBytes, 0);
  Put16(out, 0, record.BuzzerOn);
  Put16(out, 2, record.Speed);
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyEntry& entry = record.Keys[static_cast<size_t>(i)];
    const size_t at = EntryOffset(i);
    std::copy(entry.KeyLabel.begin(), entry.KeyLabel.end(), out.begin() + static_cast<long>(at));
    Put16(out, at + 21, entry.SpanW);
    Put16(out, at + 23, entry.SpanH);
    Put16(out, at + 25, entry.KeyId);
    Put16(out, at + 27, entry.CodeCount);
    for (int j = 0; j < kCodeSlots; ++j) {
      Put16(out, at + 29 + 2 * static_cast<size_t>(j), entry.Codes[static_cast<size_t>(j)]);
    }
  }
  return out;
}

KeyFileRecord RecordOfBytes(const uint8_t* bytes, size_t size) {
  // A short input reads as zeros past its end and surplus bytes are ignored, so a caller that
  // needs a whole record must check the size itself.
  std::vector<uint8_t> in(kKeyFileRecordBytes, 0);
  std::copy_n(bytes, std::min<size_t>(size, kKeyFileRecordBytes), in.begin());
  KeyFileRecord record;
  record.BuzzerOn = Get16(in, 0);
  record.Speed = Get16(in, 2);
  for (int i = 0; i < kKeyCount; ++i) {
    KeyEntry& entry = record.Keys[static_cast<size_t>(i)];
    const size_t at = EntryOffset(i);
    std::copy_n(in.begin() + static_cast<long>(at), kLabelBytes, entry.KeyLabel.begin());
    entry.SpanW = Get16(in, at + 21);
    entry.SpanH = Get16(in, at + 23);
    entry.KeyId = Get16(in, at + 25);
    entry.CodeCount = Get16(in, at + 27);
    for (int j = 0; j < kCodeSlots; ++j) {
      entry.Codes[static_cast<size_t>(j)] = Get16(in, at + 29 + 2 * static_cast<size_t>(j));
    }
  }
  return record;
}

RecordFault FindRecordFault(const KeyFileRecord& record) {
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyEntry& entry = record.Keys[static_cast<size_t>(i)];
    const int key = i + 1;
    auto unit = [](int16_t span) { return span == 1 || span == 2; };
    if (!unit(entry.SpanW) || !unit(entry.SpanH)) return {RecordFault::kSpan, key};
    // Checked before the codes, because the loop below uses the count as its bound into Codes.
    if (entry.CodeCount < 0 || entry.CodeCount > kCodeSlots) return {RecordFault::kCodeCount, key};
    for (int j = 0; j < entry.CodeCount; ++j) {
      const int16_t code = entry.Codes[static_cast<size_t>(j)];
      if (code < 0 || code > 255) return {RecordFault::kCode, key};
    }
    if (entry.KeyId < -1 || entry.KeyId >= kKeyCount) return {RecordFault::kKeyId, key};
  }
  return {};
}

LayoutFault FindLayoutFault(const KeyFileRecord& record) {
  if (record.Speed < 0 || record.Speed > kMaxDelay) return {LayoutFault::kSpeed, 0};
  Layout blocks;
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyEntry& entry = record.Keys[static_cast<size_t>(i)];
    // A span other than 1 or 2 would pass here as 1x1, so FindRecordFault has to come first.
    blocks.keys[static_cast<size_t>(i)].block =
        BlockOfSpan(entry.SpanW, entry.SpanH).value_or(Block::k1x1);
  }
  if (const BlockFault fault = CheckBlocks(blocks)) return {LayoutFault::kBlock, fault.key_number};
  // KeyIds needs blocks that pass CheckBlocks, hence the order. A 2x2 block at key 1 covers keys
  // 1, 2, 8 and 9 and its master is key 8, so all four ids must be 7.
  const std::array<int, kKeyCount> ids = KeyIds(blocks);
  for (int i = 0; i < kKeyCount; ++i) {
    if (record.Keys[static_cast<size_t>(i)].KeyId != ids[static_cast<size_t>(i)]) {
      return {LayoutFault::kKeyId, i + 1};
    }
  }
  return {};
}

std::string Describe(const RecordFault& fault) {
  const std::string key = "key " + std::to_string(fault.key_number);
  switch (fault.kind) {
    case RecordFault::kSpan:
      return key + " has a size other than 1 or 2 key units";
    case RecordFault::kCodeCount:
      return key + " has a code count outside 0 to 64";
    case RecordFault::kCode:
      return key + " has a code outside 0 to 255";
    case RecordFault::kKeyId:
      return key + " has a key id outside -1 to 83";
    case RecordFault::kNone:
      break;
  }
  return {};
}

std::string Describe(const LayoutFault& fault) {
  const std::string key = "key " + std::to_string(fault.key_number);
  switch (fault.kind) {
    case LayoutFault::kSpeed:
      return "the speed is outside 0 to 63";
    case LayoutFault::kBlock:
      return key + " is a merged key that reaches past the keyboard or over another merged key";
    case LayoutFault::kKeyId:
      return key + " names a merged key it is not part of";
    case LayoutFault::kNone:
      break;
  }
  return {};
}

Layout RecordToLayout(const KeyFileRecord& record, const CodePage& page) {
  Layout layout;
  layout.codepage = LayoutCodePageName(page);
  layout.settings.buzzer = record.BuzzerOn != 0;
  // The file holds a speed, the layout a delay, and they run opposite ways: a speed of 60 is a
  // delay of 3. The range check in FindLayoutFault is what keeps the result within 0 to 63.
  layout.settings.delay = kMaxDelay - record.Speed;
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyEntry& entry = record.Keys[static_cast<size_t>(i)];
    Key& key = layout.keys[static_cast<size_t>(i)];
    const std::string bytes = LabelBytes(entry.KeyLabel);
    key.label = FileTextToLabel(page.Decode(bytes));
    // Bytes that the text does not give back are kept for writing the label unchanged.
    if (page.Encode(LabelToFileText(key.label), kLabelBytes) != bytes) {
      // This is also reached when Encode gives nothing. A bare LF in the file, for example, would
      // be written back as CR LF, so the old bytes are kept with the text they stood for.
      key.stored = StoredLabel{bytes, key.label};
    }
    key.block = BlockOfSpan(entry.SpanW, entry.SpanH).value_or(Block::k1x1);
    const int count = std::clamp<int>(entry.CodeCount, 0, kCodeSlots);
    for (int j = 0; j < count; ++j) {
      key.codes.push_back(static_cast<uint8_t>(entry.Codes[static_cast<size_t>(j)] & 0xFF));
    }
  }
  return layout;
}

std::string LabelFileBytes(const Key& key, int number, const CodePage& page, std::string* bytes) {
  // The kept bytes count only while the label still has the text they were read as; once edited,
  // it is encoded anew.
  if (key.stored && key.stored->text == key.label) {
    *bytes = key.stored->bytes;
    return {};
  }
  std::string bad;
  std::optional<std::string> encoded = page.Encode(LabelToFileText(key.label), kLabelBytes, &bad);
  if (!encoded) {
    return "the label of key " + std::to_string(number) + " holds " + CharacterName(bad) +
           ", which code page " + LayoutCodePageName(page) + " cannot hold";
  }
  *bytes = *encoded;
  return {};
}

int FindUnwritableLabel(const Layout& layout, const CodePage& page, std::string* bad) {
  for (int n = 1; n <= kKeyCount; ++n) {
    const Key& key = layout.key(n);
    // The same exemption as in LabelFileBytes, so a label is named here only if writing it would
    // fail.
    if (key.stored && key.stored->text == key.label) continue;
    if (!page.Encode(LabelToFileText(key.label), kLabelBytes, bad)) return n;
  }
  return 0;
}

std::string LayoutToRecord(const Layout& layout, const CodePage& page, KeyFileRecord* record) {
  KeyFileRecord out;
  // A layout without a buzzer setting is written as buzzer on. On is stored as -1, though reading
  // takes any value but 0 as on.
  out.BuzzerOn = layout.settings.buzzer.value_or(true) ? -1 : 0;
  out.Speed =
      static_cast<int16_t>(kMaxDelay - std::clamp(layout.settings.delay.value_or(0), 0, kMaxDelay));
  // KeyIds expects blocks that pass CheckBlocks, so the caller must have made sure of that.
  const std::array<int, kKeyCount> ids = KeyIds(layout);
  for (int i = 0; i < kKeyCount; ++i) {
    const Key& key = layout.keys[static_cast<size_t>(i)];
    KeyEntry& entry = out.Keys[static_cast<size_t>(i)];
    std::string bytes;
    // Returning here leaves *record untouched, since it is set only after the last key.
    if (std::string error = LabelFileBytes(key, i + 1, page, &bytes); !error.empty()) {
      return error;
    }
    entry.KeyLabel = LabelField(bytes);
    entry.SpanW = static_cast<int16_t>(BlockWidth(key.block));
    entry.SpanH = static_cast<int16_t>(BlockHeight(key.block));
    entry.KeyId = static_cast<int16_t>(ids[static_cast<size_t>(i)]);
    const size_t count = std::min<size_t>(key.codes.size(), kCodeSlots);
    entry.CodeCount = static_cast<int16_t>(count);
    for (size_t j = 0; j < count; ++j) entry.Codes[j] = key.codes[j];
  }
  *record = out;
  return {};
}

}  // namespace tq780::layout
