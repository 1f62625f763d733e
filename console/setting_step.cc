/*
 * Joins the sending of a setting to the screen: RunOnOffStep asks, sends and shows the verdict in
 * that order. A port error goes on row 24 and stays in view beside the status and key prompt on
 * row 25.
 */
#include "console/setting_step.h"

#include "console/key_reader.h"
#include "console/line_input.h"
#include "keyboard/operations.h"

namespace tq780::console {

keyboard::Verdict SendSetting(Console& c, int settingId, int value) {
  const keyboard::Verdict v = keyboard::SendSetting(c.session, settingId, value);
  // Cut to 80 characters, since a longer text would wrap past row 24.
  if (v.result == keyboard::Result::kPortError)
    c.screen.WriteAt(24, 1, v.portError.substr(0, Screen::kCols));
  return v;
}

void PressAnyKey(Console& c) {
  c.screen.WriteAt(25, 30, "<Press any key to continue>");
  c.keys.WaitForKey();
}

void ShowSettingVerdict(Console& c, const keyboard::Verdict& verdict) {
  c.screen.WriteAt(25, 60, verdict.ok() ? "STATUS: SET OK      " : "STATUS: SET FAIL    ");
  PressAnyKey(c);
}

void RunOnOffStep(Console& c, int row, int col, std::string_view prompt, int settingId) {
  int answer;
  do {
    // Set again on each try, so a repeated prompt starts at the same place.
    c.screen.Locate(row, col);
    answer = InputNumber(c, prompt);
  } while (answer != 1 && answer != 2);
  ShowSettingVerdict(c, SendSetting(c, settingId, keyboard::OnOffValue(answer == 1)));
}

}  // namespace tq780::console
