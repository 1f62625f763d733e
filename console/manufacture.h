// The manufacture run ("M" on the test screen): programs a new keyboard in one pass with the
// position codes of TQ780.KEY, the six settings 0x80..0x85 at 0 and the U.S. keyboard type
// with its character table. Each step reports on its own bytes; a failed byte stops nothing.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/position_code_file.h"
#include "keyboard/verdict.h"
#include "protocol/frames.h"

namespace tq780::console {

// The bytes of the three steps, from the console's position codes and character table.
Bytes PositionCodeBytes(const Console& c);  // 84 direct key packets, 420 bytes
Bytes SettingBytes();                       // 6 direct setting packets, 30 bytes
Bytes KeyboardTypeBytes(const Console& c);  // keyboard type and 128 characters, 645 bytes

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

// The three steps, each its own transfer unit through the trace sender, over the console's
// position codes; the U.S. table is read from `codDir` ("" is the working folder) before the
// third, which is not sent without it. Returns each step's verdict.
using ManufactureVerdicts = std::array<keyboard::Verdict, kManufactureSteps>;
ManufactureVerdicts SendManufactureSteps(Console& c, const std::string& codDir,
                                         const ManufactureHooks& hooks);

void RunManufacture(Console& c);

}  // namespace tq780::console
