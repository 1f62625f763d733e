/*
 * Pins the byte layout of the key table record and the limits FindRecordFault enforces. The layout
 * and fault tests start from PlainRecord, which has no faults, and change just the fields under
 * test. Expected bytes are written out by hand, so a mistake shared by writing and reading still
 * shows. Qt Test feeds the rows of each _data slot one by one to the slot of the same name.
 */
#include "tool/key_file_record.h"

#include <QTest>

using namespace tq780::tool;

namespace {

// The spans have to be set because a span of 0 counts as a fault. A key id of -1 goes with a key
// that stands alone.
KeyFileRecord PlainRecord() {
  KeyFileRecord record;
  for (KeyEntry& entry : record.Keys) {
    entry.SpanW = entry.SpanH = 1;
    entry.KeyId = -1;
  }
  return record;
}

}  // namespace

class KeyFileRecordTest : public QObject {
  Q_OBJECT

 private slots:
  void fieldsLieAtTheirOffsets() {
    KeyFileRecord record = PlainRecord();
    record.BuzzerOn = -1;
    record.Speed = 40;
    KeyEntry& last = record.Keys[83];
    last.KeyLabel = LabelField("Enter");
    last.SpanW = 2;
    last.KeyId = 76;
    last.CodeCount = 2;
    last.Codes[0] = 0x5A;
    last.Codes[1] = 0xF0;
    const QByteArray bytes = SerializeKeyFileRecord(record);
    QCOMPARE(bytes.size(), 13192);
    // Words are stored low byte first: -1 gives FF FF and 40 gives 28 00.
    QCOMPARE(bytes.left(4), QByteArray("\xff\xff\x28\x00", 4));
    // The header takes 4 bytes and each key 157: a 21-byte label, four 2-byte words and 64 codes
    // of 2 bytes. Key 84 starts at 4 + 157 * 83 = 13035 and ends at 13192, the end of the record.
    const int at = 4 + 157 * 83;
    QCOMPARE(bytes.mid(at, 21), QByteArray("Enter\0               ", 21));
    QCOMPARE(bytes.mid(at + 21, 8), QByteArray("\x02\x00\x01\x00\x4c\x00\x02\x00", 8));
    QCOMPARE(bytes.mid(at + 29, 6), QByteArray("\x5a\x00\xf0\x00\x00\x00", 6));
    QCOMPARE(at + 157, bytes.size());

    const KeyFileRecord back = ParseKeyFileRecord(bytes);
    QCOMPARE(back.BuzzerOn, int16_t(-1));
    QCOMPARE(back.Speed, int16_t(40));
    QCOMPARE(back.Keys[83].KeyLabel, last.KeyLabel);
    QCOMPARE(back.Keys[83].KeyId, int16_t(76));
    QCOMPARE(back.Keys[83].Codes, last.Codes);
    QCOMPARE(SerializeKeyFileRecord(back), bytes);
  }

  void labelFieldRules_data() {
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("readBack");
    QTest::newRow("empty") << QByteArray() << QByteArray("\0                    ", 21)
                           << QByteArray();
    QTest::newRow("20 bytes: NUL, no blanks")
        << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOPQRST\0", 21)
        << QByteArray("ABCDEFGHIJKLMNOPQRST");
    // With 21 bytes the label takes the NUL's place, so reading has to stop at the end of the
    // field.
    QTest::newRow("21 bytes: no NUL")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTU") << QByteArray("ABCDEFGHIJKLMNOPQRSTU")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTU");
    QTest::newRow("longer is cut")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVW") << QByteArray("ABCDEFGHIJKLMNOPQRSTU")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTU");
  }
  void labelFieldRules() {
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, readBack);
    const auto made = LabelField(label);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(made.data()), 21), field);
    QCOMPARE(LabelBytes(made), readBack);
  }

  void shortInputReadsAsZero() {
    // The first word is whole, 01 00. The second has just its low byte 05; the missing high byte
    // reads as 0, which gives 5.
    const KeyFileRecord record = ParseKeyFileRecord(QByteArray("\x01\x00\x05", 3));
    QCOMPARE(record.BuzzerOn, int16_t(1));
    QCOMPARE(record.Speed, int16_t(5));
    QCOMPARE(record.Keys[0].SpanW, int16_t(0));
    QCOMPARE(record.Keys[83].CodeCount, int16_t(0));
  }

  void faults_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("field");  // 0 SpanW, 1 SpanH, 2 CodeCount, 3 first code, 4 KeyId
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("kind");
    QTest::newRow("span 0") << 1 << 0 << 0 << int(RecordFault::kSpan);
    QTest::newRow("span 3") << 84 << 1 << 3 << int(RecordFault::kSpan);
    QTest::newRow("count 65") << 10 << 2 << 65 << int(RecordFault::kCodeCount);
    QTest::newRow("count -1") << 10 << 2 << -1 << int(RecordFault::kCodeCount);
    QTest::newRow("code 256") << 5 << 3 << 256 << int(RecordFault::kCode);
    QTest::newRow("code -1") << 5 << 3 << -1 << int(RecordFault::kCode);
    QTest::newRow("key id 84") << 7 << 4 << 84 << int(RecordFault::kKeyId);
    QTest::newRow("key id -2") << 7 << 4 << -2 << int(RecordFault::kKeyId);
  }
  void faults() {
    QFETCH(int, key);
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(int, kind);
    KeyFileRecord record = PlainRecord();
    QCOMPARE(FindRecordFault(record).kind, RecordFault::kNone);
    // Faults name keys from 1, the array counts from 0.
    KeyEntry& entry = record.Keys[key - 1];
    const auto v = static_cast<int16_t>(value);
    switch (field) {
      case 0:
        entry.SpanW = v;
        break;
      case 1:
        entry.SpanH = v;
        break;
      case 2:
        entry.CodeCount = v;
        break;
      case 3:
        // Slot 0 is checked only when the count covers it, so the count goes up to 1 first.
        entry.CodeCount = 1;
        entry.Codes[0] = v;
        break;
      case 4:
        entry.KeyId = v;
        break;
    }
    const RecordFault fault = FindRecordFault(record);
    QCOMPARE(int(fault.kind), kind);
    QCOMPARE(fault.key_number, key);
  }

  void edgeValuesAreFine() {
    KeyFileRecord record = PlainRecord();
    record.Keys[0].SpanW = record.Keys[0].SpanH = 2;
    record.Keys[0].KeyId = 0;
    record.Keys[1].KeyId = 83;
    record.Keys[2].CodeCount = 64;
    record.Keys[2].Codes.fill(255);
    // Slots past the count are not codes of the key.
    record.Keys[3].Codes[0] = 999;
    QCOMPARE(FindRecordFault(record).kind, RecordFault::kNone);
  }
};

// No widgets are used, so the test needs no display.
QTEST_GUILESS_MAIN(KeyFileRecordTest)
#include "key_file_record_test.moc"
