#include "console/setting_step.h"

#include "console/key_reader.h"
#include "console/line_input.h"

namespace tq780::console {

void SendBytes(Console& c, const Bytes& bytes) {
  for (const std::uint8_t b : bytes) c.link.SendWithStatus(b);
}

bool BeginUnit(Console& c, PortSession& session) {
  if (session.ok()) return true;
  c.link.linkFail = 1;
  c.screen.WriteAt(24, 1, session.error().substr(0, Screen::kCols));
  return false;
}

void SendSetting(Console& c, int settingId, int value) {
  PortSession session(c.link.port());
  if (BeginUnit(c, session)) SendBytes(c, MakeSettingPacket(settingId, value));
}

void PressAnyKey(Console& c) {
  c.screen.WriteAt(25, 30, "<Press any key to continue>");
  c.keys.WaitForKey();
}

void ShowSettingVerdict(Console& c) {
  c.screen.WriteAt(25, 60, c.link.linkFail == 0 ? "STATUS: SET OK      " : "STATUS: SET FAIL    ");
  PressAnyKey(c);
}

void RunOnOffStep(Console& c, int row, int col, std::string_view prompt, int settingId) {
  c.link.linkFail = 0;
  int answer;
  do {
    c.screen.Locate(row, col);
    answer = InputNumber(c, prompt);
  } while (answer != 1 && answer != 2);
  SendSetting(c, settingId, answer == 1 ? 0 : 1);
  ShowSettingVerdict(c);
}

}  // namespace tq780::console
