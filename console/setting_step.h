// Steps that send one setting packet: ask, send, show the verdict, wait for a key.
#pragma once

#include <string_view>

#include "console/console.h"
#include "protocol/controller_port.h"
#include "protocol/frames.h"

namespace tq780::console {

// Every byte through SendWithStatus; a byte never acknowledged sets the link-fail flag and
// the rest is still sent.
void SendBytes(Console& c, const Bytes& bytes);

// Opens the link for one transfer unit (a link that borrows the keyboard port holds it only
// this long). When it cannot be opened the unit counts as failed: the link-fail flag is set
// and the reason is shown on row 24.
bool BeginUnit(Console& c, PortSession& session);

// One setting packet as its own transfer unit.
void SendSetting(Console& c, int settingId, int value);

// "STATUS: SET OK      " or "STATUS: SET FAIL    " at row 25, column 60 by the link-fail
// flag, then "<Press any key to continue>" at row 25, column 30 and one key.
void ShowSettingVerdict(Console& c);

// An on/off setting: asks at `row`, `col` until the answer is 1 (on, sent as 0) or 2 (off,
// sent as 1), sends the setting packet and shows the verdict.
void RunOnOffStep(Console& c, int row, int col, std::string_view prompt, int settingId);

// "<Press any key to continue>" at row 25, column 30, then one key.
void PressAnyKey(Console& c);

}  // namespace tq780::console
