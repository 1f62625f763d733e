// The key table file's record, kept by the layout library; these are its forms for Qt's
// byte arrays.
#pragma once

#include <QByteArray>

#include "layout/key_table.h"

namespace tq780::tool {

using layout::FindLayoutFault;
using layout::FindRecordFault;
using layout::kCodeSlots;
using layout::KeyEntry;
using layout::KeyFileRecord;
using layout::kKeyCount;
using layout::kKeyEntryBytes;
using layout::kKeyFileRecordBytes;
using layout::kLabelBytes;
using layout::LayoutFault;
using layout::RecordFault;

std::array<uint8_t, kLabelBytes> LabelField(const QByteArray& bytes);
QByteArray LabelBytes(const std::array<uint8_t, kLabelBytes>& field);

QByteArray SerializeKeyFileRecord(const KeyFileRecord& record);
// Reads a record from the front of bytes; bytes missing at the end read as zero.
KeyFileRecord ParseKeyFileRecord(const QByteArray& bytes);

}  // namespace tq780::tool
