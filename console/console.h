// What every screen of the console utility shares. One Console lives for the whole run;
// every screen takes it by reference.
#pragma once

#include <string>
#include <vector>

#include "console/key_input.h"
#include "console/key_reader.h"
#include "console/link_status.h"
#include "console/screen.h"
#include "keyboard/session.h"
#include "layout/key_slot.h"
#include "layout/scan_names.h"
#include "protocol/byte_link.h"

namespace tq780::console {

// Function-key characters of the key input (F1..F10 are 171..180).
inline constexpr int kKeyF1 = 171;
inline constexpr int kKeyF11 = 181;
inline constexpr int kKeyF12 = 182;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
// Extended codes that follow a 0.
inline constexpr int kExtUp = 72, kExtDown = 80, kExtLeft = 75, kExtRight = 77;
inline constexpr int kExtHome = 71, kExtEnd = 79, kExtPgUp = 73, kExtPgDn = 81;
inline constexpr int kExtIns = 82, kExtDel = 83;

// The key map's slots and the scan-code name table are the layout's.
using layout::KeySlot;
using layout::NameRow;
using layout::NameTable;

// What every screen shares: the screen with its status line, the byte link and the keyboard
// session on it, the key input as the screens read it, and where the data files are found.
struct Console {
  // The scan-code name table is built here, so every lookup finds it.
  Console(ControllerPort& port, KeyInput& input);

  Screen screen;
  LinkStatus linkStatus{screen};  // draws the link's attempts on the screen
  ByteLink link;
  keyboard::Session session{link};
  KeyReader keys;
  // Where the read-only data files are looked for, first match wins (keyboard/data_files.h).
  std::vector<std::string> dataFolders{"."};
  NameTable nameTable;
  // The link's value ("sim", "serio:serio0") under which downloads go into the ledger; empty
  // (as in tests) keeps no ledger.
  std::string ledgerLink;
};

}  // namespace tq780::console
