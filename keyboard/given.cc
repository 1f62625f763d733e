/*
 * Writes settings and key codes as text lines in a fixed order of settings, and hashes a text
 * through OpenSSL. The hash covers each byte, so a change in spacing, order or letter case gives a
 * layout another sha256.
 */
#include "keyboard/given.h"

#include <openssl/evp.h>

#include <cstdio>

namespace tq780::keyboard {

std::string GivenText(const GivenSettings& settings, const std::vector<GivenKey>& keys) {
  auto onoff = [](bool on) { return on ? std::string("on") : std::string("off"); };
  std::string out = "tq780-given 1\n";
  // An unset optional writes no line, so a setting not sent differs from one sent as off.
  if (settings.buzzer) out += "buzzer " + onoff(*settings.buzzer) + "\n";
  if (settings.delay) out += "delay " + std::to_string(*settings.delay) + "\n";
  if (settings.msr_sentinels) out += "msr-sentinels " + onoff(*settings.msr_sentinels) + "\n";
  if (settings.msr_cr) out += "msr-cr " + onoff(*settings.msr_cr) + "\n";
  if (!settings.type.empty()) out += "type " + settings.type + "\n";
  // A space, two digits and the terminating null.
  char hex[4];
  for (const GivenKey& key : keys) {
    out += "key " + std::to_string(key.key) + ":";
    for (const uint8_t code : key.codes) {
      std::snprintf(hex, sizeof hex, " %02X", code);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

}  // namespace tq780::keyboard
