// The download of a layout (.bin, .toml) as the tool's Download sends it, through the port
// driver and the control's transfer: the layout's settings first, then the mouse port off,
// the keys one transfer each (a block's other keys empty, its master with the codes), and
// the mouse port on again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/port_driver.h"
#include "keyboard/cod_file.h"
#include "layout/download.h"
#include "layout/layout.h"

namespace tq780::cli {

struct LayoutTransfer {
  std::string linkError;      // the port could not be opened
  std::string failedSetting;  // "buzzer", "delay", .. "keyboard type"
  int failedKey = 0;          // the key that was not accepted; the keys after it are not sent
  bool stopped = false;       // asked to stop: nothing more was sent after the last transfer
  std::size_t keysSent = 0;   // the keys sent in full, from the first
  bool ok() const {
    return linkError.empty() && failedSetting.empty() && failedKey == 0 && !stopped;
  }
};

// How the keys are held as one unit on the keyboard, from the mouse port off to on again:
// `take` false (with the reason) when another program holds it. Empty: each transfer alone.
struct KeysHold {
  std::function<bool(std::string* why)> take;
  std::function<void()> release;
};

// `table` is the character table of the layout's keyboard type (read beforehand, so that a
// missing COD file sends nothing); `onKey` runs before each key with its place in `keys`.
// `stop`, asked before each transfer, ends the download there (the mouse port still comes
// back on), so that no setting, table or key is left half sent.
LayoutTransfer DownloadLayout(control::PortDriver& driver, const layout::Settings& settings,
                              const std::optional<keyboard::CodTable>& table,
                              const std::vector<layout::KeyDownload>& keys,
                              const std::function<void(int n, const layout::KeyDownload&)>& onKey,
                              const std::function<bool()>& stop = {}, const KeysHold& hold = {});

// The bytes of one key's transfer.
std::size_t KeyTransferBytes(const layout::KeyDownload& key);

}  // namespace tq780::cli
