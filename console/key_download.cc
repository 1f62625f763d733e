/*
 * Sends key-code strings from the editor's key map to the keyboard, then reports the outcome in
 * the ledger and on screen. DownloadKeyCodes picks the key numbers, TransferKeyCodes wraps them in
 * a plan whose callback builds a key's packets on request, and Record takes the same keys from the
 * map afterwards. Building packets changes the map itself, so the record has to follow the
 * transfer.
 */
#include "console/key_download.h"

#include <numeric>
#include <vector>

#include "console/key_reader.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "keyboard/given.h"
#include "keyboard/ledger.h"
#include "keyboard/session_transport.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

// One key's packets; the key map keeps the count cut to 64 and the end marker.
Bytes KeyPackets(KeySlot& slot, int key) {
  // The slot is a reference, so an overlong count stays cut in the editor after the download: 70
  // becomes 64.
  if (slot.codes[0] > kStringMax) slot.codes[0] = kStringMax;
  const int count = UsableCount(slot);
  // Entry 0 is the count, so 3 codes put the marker in entry 4. A full string of 64 gets none.
  if (count < kStringMax) slot.codes[static_cast<std::size_t>(count + 1)] = kEndMarker;
  return keyboard::KeyMapPackets(key, slot.codes);
}

keyboard::DownloadVerdict TransferKeyCodes(Console& c, KeyMap& keyMap, std::vector<int> keys) {
  keyboard::DownloadPlan plan;
  plan.beforeKeys = {keyboard::kDownloadCommand};
  plan.keys = std::move(keys);
  plan.packets = [&keyMap](int key) {
    return KeyPackets(keyMap[static_cast<std::size_t>(key)], key);
  };
  keyboard::DownloadHooks hooks;
  hooks.beforePacket = [&c](int key) {
    c.screen.Locate(23, 1);
    c.screen.Write("NOW PROGRAM KEY NO. :" + FormatNumber(key));
  };
  keyboard::SessionTransport transport(c.session);
  return keyboard::SendDownload(transport, plan, hooks);
}

// The download in the ledger: the keys as they went out, whether or not the keyboard took
// them all. A ledger that cannot be written costs nothing here: the screen shows the
// download's own result.
void Record(const Console& c, const KeyMap& keyMap, const std::vector<int>& keys,
            const keyboard::DownloadVerdict& sent) {
  // After a port error nothing is recorded, since the codes did not go out.
  if (c.ledgerLink.empty() || sent.verdict.result == keyboard::Result::kPortError) return;
  std::vector<keyboard::GivenKey> given;
  for (const int key : keys) {
    const KeySlot& slot = keyMap[static_cast<std::size_t>(key)];
    keyboard::GivenKey k{key, {}};
    for (int j = 1; j <= UsableCount(slot); ++j)  // the low byte is what is sent
      k.codes.push_back(static_cast<uint8_t>(slot.codes[static_cast<std::size_t>(j)] & 0xFF));
    given.push_back(std::move(k));
  }
  std::string verdict = "ok";
  if (!sent.ok()) {
    // Key numbers start at 1, which leaves failedKey 0 to mean that the command ahead of the keys
    // failed.
    verdict = sent.failedKey != 0
                  ? "PROGRAM FAIL: key " + std::to_string(sent.failedKey) + " not accepted"
                  : "PROGRAM FAIL: the download command not accepted";
  }
  keyboard::RecordDownload(c.ledgerLink, "", keyboard::Sha256Hex(keyboard::GivenText({}, given)),
                           keys, verdict);
}

}  // namespace

keyboard::DownloadVerdict DownloadKeyCodes(Console& c, Editor& e, DownloadScope scope) {
  std::vector<int> keys;
  if (scope == DownloadScope::kAllKeys) {
    keys.resize(kKeyCount);
    std::iota(keys.begin(), keys.end(), 1);
  } else {
    // The selection counts from 0 and key numbers from 1: selected 0 is key 1.
    keys.push_back(e.selected + 1);
  }
  ShowStatusMessage(c, "PROGRAMMING     ");
  // The list is passed by value, so it is still whole for Record.
  const keyboard::DownloadVerdict sent = TransferKeyCodes(c, e.keyMap, keys);
  Record(c, e.keyMap, keys, sent);
  if (sent.verdict.result == keyboard::Result::kPortError)
    c.screen.WriteAt(23, 1, sent.verdict.portError.substr(0, Screen::kCols));
  if (!sent.ok()) {
    ShowStatusMessage(c, "PROGRAM FAIL   ");
    for (int i = 0; i < 3; ++i) c.screen.Beep();
  } else {
    ShowStatusMessage(c, scope == DownloadScope::kAllKeys ? "PROGRAM OK    " : "PROGRAM KEY OK");
    c.screen.Beep();
  }
  c.screen.WriteAt(25, 25, "<Press any key to continue>");
  c.keys.WaitForKey();
  return sent;
}

}  // namespace tq780::console
