// The manufacture run: programs a new keyboard in one pass with its position codes, the six
// settings 0x80..0x85 at 0 and the U.S. keyboard type with its character table, each step a
// transfer unit of direct packets of its own, the keyboard held for the whole run. A failed byte
// stops nothing.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

#include "keyboard/position_code_file.h"
#include "keyboard/session.h"
#include "keyboard/verdict.h"
#include "protocol/frames.h"

namespace tq780::keyboard {

inline constexpr int kManufactureSteps = 3;  // position codes, settings, keyboard type

// The bytes of the three steps.
Bytes PositionCodeBytes(const PositionCodes& codes);  // 84 direct key packets, 420 bytes
Bytes SettingBytes();                                 // 6 direct setting packets, 30 bytes
// The keyboard type and 128 characters of `table`, 645 bytes.
Bytes KeyboardTypeBytes(int type, std::span<const std::int16_t> table);

// The position codes a run sends, from the file at `path`: its first 84 numbers, or 0x60 at
// every place when it is missing or empty, which is then written there as 128 numbers so
// that the key press test finds the same.
struct ManufactureCodes {
  PositionFileRead read;
  PositionCodes codes{};
  bool created = false;      // the file was missing or empty
  bool writeFailed = false;  // and could not be written
  bool usable() const { return read.error == PositionFileError::kNone || created; }
};
ManufactureCodes ReadManufactureCodes(const std::string& path, const PositionCodes& current);

// What a run shows while it goes: each hook may be empty.
struct ManufactureHooks {
  std::function<void(int step)> begin;                         // before the step's bytes
  std::function<void(int step, const std::string& why)> note;  // why a step was not sent
  std::function<void(int step, bool ok)> end;                  // the step's result
};

// The U.S. character table, asked for before the third step; false (with the reason in
// `why`) sends nothing of that step.
using TableSource = std::function<bool(std::span<const std::int16_t>* table, std::string* why)>;

using ManufactureVerdicts = std::array<Verdict, kManufactureSteps>;
ManufactureVerdicts SendManufactureSteps(Session& session, const PositionCodes& codes,
                                         const TableSource& usTable, const ManufactureHooks& hooks);

}  // namespace tq780::keyboard
