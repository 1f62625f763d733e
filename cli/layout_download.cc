/*
 * Sends a layout through the port driver: first the settings present, then the keyboard type with
 * its table, then the keys one by one. The first failure or stop ends the sending, and the
 * LayoutTransfer tells how far it came and why. The keys go out with the mouse port switched over
 * and the caller's hold taken; both are undone on the way out.
 */
#include "cli/layout_download.h"

#include "control/port_transfer.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/operations.h"
#include "lnkdrv/lnkdrv.h"
#include "protocol/frames.h"

namespace tq780::cli {
namespace {

// A transfer that failed because the port could not be opened says so in the driver.
bool Send(control::PortDriver& driver, const Bytes& bytes, LayoutTransfer* result) {
  if (control::SendOverPort(driver, bytes.data(), bytes.size())) return true;
  if (const char* why = LNK_LastError(); why && *why) result->linkError = why;
  return false;
}

}  // namespace

// Five bytes for each code and five more for the key: three codes make 20.
std::size_t KeyTransferBytes(const layout::KeyDownload& key) { return 5u * (key.codes.size() + 1); }

LayoutTransfer DownloadLayout(control::PortDriver& driver, const layout::Settings& settings,
                              const std::optional<keyboard::CodTable>& table,
                              const std::vector<layout::KeyDownload>& keys,
                              const std::function<void(int, const layout::KeyDownload&)>& onKey,
                              const std::function<bool()>& stop, const KeysHold& hold) {
  LayoutTransfer result;
  auto stopHere = [&] {
    // Once true it stays true, and `stop` is not asked again.
    if (!result.stopped && stop && stop()) result.stopped = true;
    return result.stopped;
  };
  auto setting = [&](const char* name, int id, int value) {
    if (!result.ok() || stopHere()) return;
    // A setting is named as failed only when the driver gave no link error, so the two causes stay
    // apart.
    if (!Send(driver, MakeSettingPacket(id, value), &result) && result.linkError.empty()) {
      result.failedSetting = name;
    }
  };
  if (settings.buzzer) setting("buzzer", kSettingBuzzer, keyboard::OnOffValue(*settings.buzzer));
  if (settings.delay) setting("delay", kSettingDelay, *settings.delay);
  if (settings.msr_sentinels) {
    setting("msr-sentinels", kSettingSentinels, keyboard::OnOffValue(*settings.msr_sentinels));
  }
  if (settings.msr_cr)
    setting("msr-cr", kSettingCarriageReturn, keyboard::OnOffValue(*settings.msr_cr));
  if (settings.type && table && result.ok() && !stopHere()) {
    // The type and its table are one transfer, as the console sends them.
    Bytes bytes;
    // The enum value is raised by one because KeyboardTypeNumber takes choices counted from 1.
    const int type = keyboard::KeyboardTypeNumber(static_cast<int>(*settings.type) + 1);
    for (const Bytes& frame : keyboard::KeyboardTypeFrames(type, *table))
      bytes.insert(bytes.end(), frame.begin(), frame.end());
    if (!Send(driver, bytes, &result) && result.linkError.empty()) {
      result.failedSetting = "keyboard type";
    }
  }
  // Leaves before the hold is taken or the mouse port touched, so there is nothing to undo.
  if (!result.ok() || stopHere()) return result;

  // A hold that could not be taken is not released, and its reason goes into linkError.
  if (hold.take && !hold.take(&result.linkError)) return result;
  control::SwitchMousePort(driver, false);
  int n = 0;
  for (const layout::KeyDownload& key : keys) {
    // Leaves the loop, not the function, so the closing steps below still run.
    if (stopHere()) break;
    if (onKey) onKey(++n, key);
    std::vector<std::int16_t> cells(key.codes.begin(), key.codes.end());
    const Bytes packets =
        MakeKeyCodePackets(key.key, cells, static_cast<int>(cells.size()), EndRule::kControl);
    if (!Send(driver, packets, &result)) {
      if (result.linkError.empty()) result.failedKey = key.key;
      break;
    }
    // Reached only after all of the key's packets were sent, so a failed key is not counted.
    ++result.keysSent;
  }
  // The mouse port comes back in every case.
  control::SwitchMousePort(driver, true);
  // Released last, so the mouse port is switched back while the hold is still in place.
  if (hold.release) hold.release();
  return result;
}

}  // namespace tq780::cli
