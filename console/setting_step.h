// Steps that send one setting packet: ask, send, show the verdict, wait for a key.
#pragma once

#include <string_view>

#include "console/console.h"
#include "keyboard/verdict.h"
#include "protocol/frames.h"

namespace tq780::console {

// One setting packet as its own transfer unit. A port that cannot be borrowed fails it, with
// the reason shown on row 24.
keyboard::Verdict SendSetting(Console& c, int settingId, int value);

// "STATUS: SET OK      " or "STATUS: SET FAIL    " at row 25, column 60 by the verdict,
// then "<Press any key to continue>" at row 25, column 30 and one key.
void ShowSettingVerdict(Console& c, const keyboard::Verdict& verdict);

// An on/off setting: asks at `row`, `col` until the answer is 1 (on, sent as 0) or 2 (off,
// sent as 1), sends the setting packet and shows the verdict.
void RunOnOffStep(Console& c, int row, int col, std::string_view prompt, int settingId);

// "<Press any key to continue>" at row 25, column 30, then one key.
void PressAnyKey(Console& c);

}  // namespace tq780::console
