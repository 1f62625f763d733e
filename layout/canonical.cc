/*
 * Renders a download as text in which each byte is fixed by the settings and keys, and hashes text
 * to hex, so equal downloads can be recognised by equal digests.
 */
#include "layout/canonical.h"

#include <openssl/evp.h>

#include <cstdio>

#include "layout/text_codes.h"

namespace tq780::layout {

std::string CanonicalText(const Settings& settings, const std::vector<KeyDownload>& keys) {
  auto onoff = [](bool on) { return on ? std::string("on") : std::string("off"); };
  std::string out = "tq780-given 1\n";
  // An unset setting leaves no line, so it differs from one that is off. The order of these lines
  // is part of the text: moving one changes the digest.
  if (settings.buzzer) out += "buzzer " + onoff(*settings.buzzer) + "\n";
  if (settings.delay) out += "delay " + std::to_string(*settings.delay) + "\n";
  if (settings.msr_sentinels) out += "msr-sentinels " + onoff(*settings.msr_sentinels) + "\n";
  if (settings.msr_cr) out += "msr-cr " + onoff(*settings.msr_cr) + "\n";
  if (settings.type) out += "type " + std::string(KeyboardTypeName(*settings.type)) + "\n";
  for (const KeyDownload& key : keys) {
    const std::string codes = CodesToHex(key.codes);
    // No space follows the colon of an empty key.
    out += "key " + std::to_string(key.key) + ":" + (codes.empty() ? "" : " " + codes) + "\n";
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

}  // namespace tq780::layout
