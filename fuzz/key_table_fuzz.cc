// The tool's key table file, read without a window: a record the tool would load saves back
// to the bytes it was read from.
#include <QByteArray>

#include "fuzz/fuzz_support.h"
#include "tool/key_file_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq780::tool;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const KeyFileRecord record = ParseKeyFileRecord(bytes);
  if (FindRecordFault(record).kind != RecordFault::kNone) return 0;
  const QByteArray saved = SerializeKeyFileRecord(record);
  FUZZ_CHECK(saved.size() == kKeyFileRecordBytes);
  // Bytes missing at the end read as zero, and bytes past the record are not part of it.
  QByteArray expected = bytes.left(kKeyFileRecordBytes);
  expected.append(QByteArray(kKeyFileRecordBytes - expected.size(), '\0'));
  FUZZ_CHECK(saved == expected);
  FUZZ_CHECK(ParseKeyFileRecord(saved).Keys[83].CodeCount == record.Keys[83].CodeCount);
  return 0;
}
