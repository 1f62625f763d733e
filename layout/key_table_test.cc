/*
 * Checks the conversion between a Layout and the bytes of a key table in both directions.
 * LayoutToRecord and RecordBytes build the bytes; ReadKeyTable turns them back into a layout or
 * gives an error naming the file and the place. The tests start from PlainRecord, a valid record,
 * and change a field or a label to see what is refused and what survives. WriteKeyTable is tested
 * for labels the code page cannot hold and for settings the format has no room for.
 */
#include "layout/key_table.h"

#include <gtest/gtest.h>

#include "layout/files.h"

namespace tq780::layout {
namespace {

const CodePage kLatin("cp1252");

// A record as the tool writes it for a fresh window, with a few changes.
KeyFileRecord PlainRecord() {
  KeyFileRecord record;
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning a
  // record cannot do.
  EXPECT_EQ(LayoutToRecord(Layout(), kLatin, &record), "");
  return record;
}

// Goes through the bytes and ReadKeyTable, so the message carries the file name; "" means the
// record was accepted.
std::string Read(const KeyFileRecord& record) {
  const ReadResult read = ReadKeyTable(RecordBytes(record), "keys.bin", kLatin);
  return read.error;
}

TEST(KeyTable, AFreshLayoutIsTheToolsFreshWindow) {
  const std::vector<uint8_t> bytes = RecordBytes(PlainRecord());
  ASSERT_EQ(bytes.size(), 13192u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<uint8_t>{0xFF, 0xFF, 63, 0}));  // buzzer on, speed 63
  const size_t at = 4 + 157 * 83;
  // 21 label bytes, then four 16-bit numbers: spans 1 and 1, KeyId -1 (FF FF) for a key in no
  // block, and code count 0. The length 29 is given because the literal contains NULs.
  EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 29),
            std::string("84\0                  \x01\x00\x01\x00\xff\xff\x00\x00", 29));
}

TEST(KeyTable, LayoutAndRecordAgree) {
  Layout layout;
  // Both settings are given so that the layouts compare equal below: absent ones would be written
  // as start values and come back set.
  layout.settings.buzzer = false;
  layout.settings.delay = 20;
  layout.key(1).block = Block::k1x2;
  layout.key(1).label = "Tax";
  layout.key(1).codes = {0x12, 0x2C, 0xF0, 0x2C, 0xF0, 0x12};
  layout.key(2).codes = {0x1C};  // covered, kept as it is
  layout.key(76).block = Block::k2x2;
  layout.key(5).label = "two\nlines";
  layout.key(6).label = "";
  KeyFileRecord record;
  ASSERT_EQ(LayoutToRecord(layout, kLatin, &record), "");
  EXPECT_EQ(record.BuzzerOn, 0);
  EXPECT_EQ(record.Speed, 43);
  EXPECT_EQ(record.Keys[0].SpanH, 2);
  EXPECT_EQ(record.Keys[0].KeyId, 0);
  EXPECT_EQ(record.Keys[1].KeyId, 0);
  // The 2x2 block on key 76 covers keys 76, 77, 83 and 84. Its master is key 83, so all four hold
  // its index, 82.
  for (int index : {75, 76, 82, 83}) EXPECT_EQ(record.Keys[static_cast<size_t>(index)].KeyId, 82);
  EXPECT_EQ(LabelBytes(record.Keys[4].KeyLabel), "two\r\nlines");
  EXPECT_EQ(record.Keys[5].KeyLabel, LabelField(""));

  const ReadResult back = ReadKeyTable(RecordBytes(record), "keys.bin", kLatin);
  ASSERT_TRUE(back.ok()) << back.error;
  Layout expected = layout;
  expected.codepage = "cp1252";
  EXPECT_EQ(back.layout, expected);
}

TEST(KeyTable, ImpossibleFilesAreRefusedNamingFileAndKey) {
  struct Case {
    void (*change)(KeyFileRecord&);
    const char* error;
  } cases[] = {
      {[](KeyFileRecord& r) { r.Speed = 64; }, "keys.bin: the speed is outside 0 to 63"},
      {[](KeyFileRecord& r) { r.Speed = -1; }, "keys.bin: the speed is outside 0 to 63"},
      {[](KeyFileRecord& r) {
         // The last key has no neighbours to cover. Its id 83 is in range, so the block itself is
         // what gets refused.
         r.Keys[83].SpanW = r.Keys[83].SpanH = 2;
         r.Keys[83].KeyId = 83;
       },
       "keys.bin: key 84 is a merged key that reaches past the keyboard or over another merged "
       "key"},
      // Key 3 names key 1, which holds no block: a download would empty key 3.
      {[](KeyFileRecord& r) { r.Keys[2].KeyId = 0; },
       "keys.bin: key 3 names a merged key it is not part of"},
      // A block whose covered key does not name its master.
      {[](KeyFileRecord& r) {
         // A block two wide on key 1 covers key 8. Key 1 names index 7 as master, but key 8 still
         // holds -1, so the error names key 8.
         r.Keys[0].SpanW = 2;
         r.Keys[0].KeyId = 7;
       },
       "keys.bin: key 8 names a merged key it is not part of"},
      {[](KeyFileRecord& r) { r.Keys[9].CodeCount = 65; },
       "keys.bin: key 10 has a code count outside 0 to 64"},
  };
  for (const Case& c : cases) {
    KeyFileRecord record = PlainRecord();
    c.change(record);
    EXPECT_EQ(Read(record), c.error);
  }
  EXPECT_EQ(Read(PlainRecord()), "");
  // One byte short is refused, although RecordOfBytes alone would read the missing byte as zero.
  const ReadResult short_file = ReadKeyTable(std::vector<uint8_t>(13191), "keys.bin", kLatin);
  EXPECT_EQ(short_file.error, "keys.bin: not a key table: it holds 13191 bytes, a key table 13192");
}

TEST(KeyTable, AnUneditedLabelKeepsItsBytesUnderAnotherCodePage) {
  // GBK bytes read by the English tool, and a Windows-1252 "é" read by the Chinese one.
  struct Case {
    std::string bytes;
    const char* page;
  } cases[] = {{"\x81\x40\x8d\x41", "cp1252"}, {"Caf\xe9", "cp950"}, {"\xe9", "cp950"}};
  for (const Case& c : cases) {
    const CodePage page(c.page);
    KeyFileRecord record = PlainRecord();
    record.Keys[0].KeyLabel = LabelField(c.bytes);
    const ReadResult read = ReadKeyTable(RecordBytes(record), "k.bin", page);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_NE(read.layout.key(1).label.find("\ufffd"), std::string::npos);
    std::vector<uint8_t> bytes;
    // The label still equals the text its bytes were read as, so the stored bytes are written and
    // the replacement character never has to be encoded.
    ASSERT_TRUE(WriteKeyTable(read.layout, "k.bin", page, &bytes).ok());
    EXPECT_EQ(bytes, RecordBytes(record)) << c.page;

    // Edited, the label must be one the code page holds; it is never made into "?".
    Layout edited = read.layout;
    // One added letter breaks that match, so the text itself must now be encoded, and U+FFFD
    // cannot be.
    edited.key(1).label += "x";
    const WriteResult refused = WriteKeyTable(edited, "k.bin", page, &bytes);
    EXPECT_NE(refused.error.find("k.bin: the label of key 1 holds \"\ufffd\""), std::string::npos)
        << refused.error;
    edited.key(1).label = "Tax";
    ASSERT_TRUE(WriteKeyTable(edited, "k.bin", page, &bytes).ok());
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), std::string("Tax\0", 4));
  }
}

TEST(KeyTable, WhatAKeyTableCannotHoldIsOneWarning) {
  Layout layout;
  layout.settings.msr_cr = true;
  layout.settings.type = KeyboardType::kGerman;
  std::vector<uint8_t> bytes;
  const WriteResult written = WriteKeyTable(layout, "k.bin", kLatin, &bytes);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.warnings,
            std::vector<std::string>{"k.bin: the MSR settings and the keyboard type cannot be kept "
                                     "in this format and are left out"});
  // Absent buzzer and delay are filled with start values without a warning.
  EXPECT_TRUE(WriteKeyTable(Layout(), "k.bin", kLatin, &bytes).warnings.empty());
}

}  // namespace
}  // namespace tq780::layout
