// The identifiers of the automation interface and their text form.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "control/automation.h"

extern "C" {

// This identifier and the four after it differ only in data1, which counts up from 0xAF118523 to
// 0xAF118527.
const tqx_guid TQX_LIBID_TQ780XLib = {
    0xAF118523, 0x3ABC, 0x11D3, {0xB4, 0xE7, 0x00, 0x80, 0xC8, 0x6E, 0xBE, 0x10}};
const tqx_guid TQX_DIID__DTQ780X = {
    0xAF118524, 0x3ABC, 0x11D3, {0xB4, 0xE7, 0x00, 0x80, 0xC8, 0x6E, 0xBE, 0x10}};
const tqx_guid TQX_DIID__DTQ780XEvents = {
    0xAF118525, 0x3ABC, 0x11D3, {0xB4, 0xE7, 0x00, 0x80, 0xC8, 0x6E, 0xBE, 0x10}};
const tqx_guid TQX_CLSID_TQ780X = {
    0xAF118526, 0x3ABC, 0x11D3, {0xB4, 0xE7, 0x00, 0x80, 0xC8, 0x6E, 0xBE, 0x10}};
const tqx_guid TQX_CLSID_TQ780XPropPage = {
    0xAF118527, 0x3ABC, 0x11D3, {0xB4, 0xE7, 0x00, 0x80, 0xC8, 0x6E, 0xBE, 0x10}};

const tqx_guid TQX_IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const tqx_guid TQX_IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const tqx_guid TQX_IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const tqx_guid TQX_IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const tqx_guid TQX_IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

void TQX_GuidToString(const tqx_guid* g, char* out) {
  if (!out) return;
  if (!g) {
    out[0] = '\0';
    return;
  }
  // 39 is the 38 visible characters plus the terminating null, so the caller's buffer must hold at
  // least 39 bytes. Digits come out in upper case with leading zeros: a data2 of 0x1A prints as
  // 001A.
  std::snprintf(out, 39, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g->data1, g->data2,
                g->data3, g->data4[0], g->data4[1], g->data4[2], g->data4[3], g->data4[4],
                g->data4[5], g->data4[6], g->data4[7]);
}

int32_t TQX_GuidFromString(const char* text, tqx_guid* guid) {
  // Exactly the 38 characters TQX_GuidToString writes, hex digits in either case.
  static const char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // sizeof counts the terminating null, hence the minus one. With the length fixed at 38, the loop
  // below can index text and kShape together.
  if (!text || !guid || std::strlen(text) != sizeof kShape - 1) return 0;
  std::uint8_t nibbles[32];
  int n = 0;
  for (std::size_t i = 0; i < sizeof kShape - 1; ++i) {
    const char c = text[i];
    if (kShape[i] != 'X') {
      if (c != kShape[i]) return 0;
      continue;
    }
    // The cast matters: isxdigit is undefined for negative values, which a plain char may have.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    // A digit gives 0 to 9 and a letter 10 to 15: 'b' becomes 'B', and 'B' - 'A' + 10 is 11. The
    // shape holds 32 X marks, so n ends at 32 and the array is exactly full.
    nibbles[n++] =
        static_cast<std::uint8_t>(std::isdigit(static_cast<unsigned char>(c))
                                      ? c - '0'
                                      : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
  }
  auto take = [&](int from, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 4) | nibbles[from + i];
    return v;
  };
  // Only now is guid written, so rejected text leaves it as it was.
  guid->data1 = take(0, 8);
  guid->data2 = static_cast<std::uint16_t>(take(8, 4));
  guid->data3 = static_cast<std::uint16_t>(take(12, 4));
  // data4 begins at digit 16 and takes two digits a byte: i = 7 reads digits 30 and 31.
  for (int i = 0; i < 8; ++i) guid->data4[i] = static_cast<std::uint8_t>(take(16 + 2 * i, 2));
  return 1;
}

}  // extern "C"
