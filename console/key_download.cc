#include "console/key_download.h"

#include <span>

#include "console/key_slots.h"
#include "console/layout_screen.h"
#include "console/read_char.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

constexpr std::uint8_t kDownloadCommand = 0xD1;
constexpr int kPacketSize = 5;

// Sends one key's packets; the key map keeps the count cut to 64 and the end marker.
void SendKey(Console& c, int key) {
  KeySlot& slot = c.keyMap[static_cast<std::size_t>(key)];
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

void DownloadKeyCodes(Console& c, DownloadScope scope) {
  // A link that borrows the keyboard port from the system holds it for the whole download.
  PortSession session(c.link.port());
  c.link.WriteControllerCommand(kDownloadCommand);
  ShowStatusMessage(c, "PROGRAMMING     ");
  c.link.linkFail = 0;
  const int first = scope == DownloadScope::kAllKeys ? 1 : c.selected + 1;
  const int last = scope == DownloadScope::kAllKeys ? kKeyCount : c.selected + 1;
  bool failed = !session.ok();
  if (failed) {
    c.link.linkFail = 1;
    c.screen.WriteAt(23, 1, session.error().substr(0, Screen::kCols));
  }
  for (int key = first; key <= last && !failed; ++key) {
    SendKey(c, key);
    failed = c.link.linkFail == 1;
  }
  if (failed) {
    ShowStatusMessage(c, "PROGRAM FAIL   ");
    for (int i = 0; i < 3; ++i) c.screen.Beep();
  } else {
    ShowStatusMessage(c, scope == DownloadScope::kAllKeys ? "PROGRAM OK    " : "PROGRAM KEY OK");
    c.screen.Beep();
    c.link.linkFail = 0;
  }
  c.screen.WriteAt(25, 25, "<Press any key to continue>");
  WaitForKey(c);
}

}  // namespace tq780::console
