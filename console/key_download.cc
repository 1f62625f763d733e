#include "console/key_download.h"

#include <numeric>
#include <vector>

#include "console/key_reader.h"
#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

constexpr std::uint8_t kDownloadCommand = 0xD1;
constexpr int kPacketSize = 5;

// Sends one key's packets; the key map keeps the count cut to 64 and the end marker.
void SendKey(Console& c, KeySlot& slot, int key) {
  if (slot.codes[0] > kStringMax) slot.codes[0] = kStringMax;
  const int count = UsableCount(slot);
  if (count < kStringMax) slot.codes[static_cast<std::size_t>(count + 1)] = kEndMarker;
  const std::span<const std::int16_t> codes(slot.codes.data() + 1, kCodeRoom);
  const Bytes packets = MakeKeyCodePackets(key, codes, count, EndRule::kConsole);
  for (std::size_t at = 0; at < packets.size(); at += kPacketSize) {
    c.screen.Locate(23, 1);
    c.screen.Write("NOW PROGRAM KEY NO. :" + FormatNumber(key));
    for (std::size_t i = at; i < at + kPacketSize; ++i) c.link.SendWithStatus(packets[i]);
  }
}

}  // namespace

KeyTransfer TransferKeyCodes(Console& c, KeyMap& keyMap, std::span<const int> keys,
                             const std::function<void(int key)>& onKey) {
  KeyTransfer result;
  // A link that borrows the keyboard port from the system holds it for the whole download.
  PortSession session(c.link.port());
  c.link.linkFail = 0;
  if (!session.ok()) {  // a port that is not ours hears nothing, not even the command
    c.link.linkFail = 1;
    result.portOpened = false;
    result.portError = session.error();
    return result;
  }
  c.link.WriteControllerCommand(kDownloadCommand);
  for (const int key : keys) {
    // A stop ends the download between keys, so that no key is left half written.
    c.link.FrameBoundary();
    if (c.link.ended()) {
      result.failedKey = key;
      break;
    }
    if (onKey) onKey(key);
    SendKey(c, keyMap[static_cast<std::size_t>(key)], key);
    if (c.link.linkFail == 1) {
      result.failedKey = key;
      break;
    }
  }
  return result;
}

void DownloadKeyCodes(Console& c, Editor& e, DownloadScope scope) {
  std::vector<int> keys;
  if (scope == DownloadScope::kAllKeys) {
    keys.resize(kKeyCount);
    std::iota(keys.begin(), keys.end(), 1);
  } else {
    keys.push_back(e.selected + 1);
  }
  ShowStatusMessage(c, "PROGRAMMING     ");
  const KeyTransfer sent = TransferKeyCodes(c, e.keyMap, keys);
  if (!sent.portOpened) c.screen.WriteAt(23, 1, sent.portError.substr(0, Screen::kCols));
  if (!sent.ok()) {
    ShowStatusMessage(c, "PROGRAM FAIL   ");
    for (int i = 0; i < 3; ++i) c.screen.Beep();
  } else {
    ShowStatusMessage(c, scope == DownloadScope::kAllKeys ? "PROGRAM OK    " : "PROGRAM KEY OK");
    c.screen.Beep();
    c.link.linkFail = 0;
  }
  c.screen.WriteAt(25, 25, "<Press any key to continue>");
  c.keys.WaitForKey();
}

}  // namespace tq780::console
