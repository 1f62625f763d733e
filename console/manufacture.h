// The manufacture run ("M" on the test screen): programs a new keyboard in one pass with the
// position codes of TQ780.KEY, the six settings 0x80..0x85 at 0 and the U.S. keyboard type
// with its character table. Each step reports on its own bytes; a failed byte stops nothing.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/msr_configuration.h"
#include "console/position_code_file.h"
#include "protocol/frames.h"

namespace tq780::console {

// The bytes of the three steps.
Bytes PositionCodeBytes(const PositionCodes& codes);  // 84 direct key packets, 420 bytes
Bytes SettingBytes();                                 // 6 direct setting packets, 30 bytes
Bytes KeyboardTypeBytes(const KeyboardType& type);    // the type and 128 characters, 645 bytes

inline constexpr int kManufactureSteps = 3;  // position codes, settings, keyboard type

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

// The three steps, each its own transfer unit through SendWithTrace, over `codes`; the U.S.
// table is read from `codDir` ("" is the working folder) before the third. Returns each
// step's result; the link-fail flag is 0 afterwards.
std::array<bool, kManufactureSteps> SendManufactureSteps(Console& c, const PositionCodes& codes,
                                                         const std::string& codDir,
                                                         const ManufactureHooks& hooks);

// Reads TQ780.KEY over `codes`, which keep what the run sent.
void RunManufacture(Console& c, PositionCodes& codes);

}  // namespace tq780::console
