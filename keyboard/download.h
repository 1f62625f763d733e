// A layout's download as one operation: the settings, the keyboard type with its table and
// the keys, held as one transfer from the first byte to the last, sent by the retry rule of
// the program (the console's byte link on a session, or the control's restarts through the
// port driver), with one verdict that says what was stored and what was not.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keyboard/cod_file.h"
#include "keyboard/operations.h"
#include "keyboard/verdict.h"
#include "protocol/frames.h"

namespace tq780::keyboard {

struct SettingStep {
  std::string name;  // for the operator: "buzzer", "delay", "msr-sentinels", "msr-cr"
  int id = 0;
  int value = 0;
};

struct TypeStep {
  std::string name;  // "us", "german", ..
  int number = 0;    // the keyboard type number sent
  CodTable table{};
};

// What a download sends, in this order: each setting, the type with its table, the
// controller commands before the keys (D1 for the console, A7 for the tool), each key's
// packets, the commands after them (A8).
struct DownloadPlan {
  std::vector<SettingStep> settings;
  std::optional<TypeStep> type;
  std::vector<std::uint8_t> beforeKeys;
  std::vector<std::uint8_t> afterKeys;
  std::vector<int> keys;
  std::function<Bytes(int key)> packets;  // a key's key-code packets, asked for as it goes
  bool keysInOneUnit = false;             // the control's Program(0): one buffer for all
};

// A key map record (its code count, then 64 codes) as the console sends it: the count cut
// to 64, the end marker after fewer codes.
Bytes KeyMapPackets(int key, std::span<const std::int16_t> record);

// How the bytes get to the keyboard.
class Transport {
 public:
  virtual ~Transport() = default;
  // The keyboard held for the whole download; a port error when it cannot be.
  virtual Verdict Begin() = 0;
  virtual void End() = 0;
  // Between two units: false once the transfer has ended (a stop asked for).
  virtual bool Boundary() = 0;
  virtual Verdict Setting(int id, int value) = 0;
  virtual TypeVerdict Type(int number, std::span<const std::int16_t> table) = 0;
  virtual void Command(std::uint8_t command) = 0;
  // One key's packets (or all keys' in one buffer); `beforePacket` before each packet.
  virtual Verdict Keys(const Bytes& packets, const std::function<void()>& beforePacket) = 0;
};

struct DownloadVerdict {
  Verdict verdict;               // of the unit that failed, else of the last one
  std::string failedSetting;     // the setting not stored
  bool typeFailed = false;       // the type or a frame of its table not stored
  int failedCharacter = -1;      // the table's frame that failed, -1 when none
  int failedKey = 0;             // the key not stored in full; the keys after it were not sent
  std::size_t settingsSent = 0;  // the plan's settings stored, from the first
  bool typeSent = false;
  std::size_t keysSent = 0;  // the plan's keys stored in full, from the first
  bool stopped = false;      // ended by a stop asked for
  bool ok() const {
    return verdict.ok() && failedSetting.empty() && !typeFailed && failedKey == 0 && !stopped;
  }
};

// Progress of a download; each may be empty.
struct DownloadHooks {
  std::function<void(std::size_t n, int key)> beforeKey;  // n counts from 1
  std::function<void(int key)> beforePacket;
};

DownloadVerdict SendDownload(Transport& transport, const DownloadPlan& plan,
                             const DownloadHooks& hooks = {});

}  // namespace tq780::keyboard
