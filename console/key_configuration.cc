// Main menu "2": key buzzer and delay factor, each sent at once as one setting packet.
#include <string>

#include "console/key_reader.h"
#include "console/line_input.h"
#include "console/screens.h"
#include "console/setting_step.h"

namespace tq780::console {
namespace {

void DelayStep(Console& c) {
  int answer;
  do {
    // The blanks clear an old answer that was out of range.
    c.screen.WriteAt(18, 40, std::string(32, ' '));
    c.screen.Locate(18, 40);
    answer = InputNumber(c, "DELAY FACTOR 0-63 (*0.2ms) :");
  } while (answer < 0 || answer > 63);
  ShowSettingVerdict(c, SendSetting(c, kSettingDelay, answer));
}

}  // namespace

void RunKeyConfiguration(Console& c) {
  for (;;) {
    c.screen.Clear();
    c.screen.WriteLineAt(7, 20, "***** KEY CONFIGURATION *****");
    c.screen.WriteLineAt(10, 25, "[1]  KEY BUZZER SWITCH");
    c.screen.WriteLineAt(12, 25, "[2]  SET DELAY TIME");
    c.screen.WriteLineAt(14, 25, "[3]  BACK TO MAIN MENU");
    switch (c.keys.ReadChar()) {
      case '1':
        RunOnOffStep(c, 18, 35, "KEY BUZZER (1)ON or (2)OFF :", kSettingBuzzer);
        break;
      case '2':
        DelayStep(c);
        break;
      case '3':
        return;
      default:
        c.screen.Beep();
        return;
    }
  }
}

}  // namespace tq780::console
