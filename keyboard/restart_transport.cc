#include "keyboard/restart_transport.h"

#include "keyboard/restarts.h"

namespace tq780::keyboard {

Verdict RestartTransport::Send(std::span<const std::uint8_t> bytes) {
  Verdict v;
  if (!port_.Open(&v.portError)) {
    v.result = Result::kPortError;
    return v;
  }
  long acknowledged = 0;
  const bool sent = SendWithRestarts(
      [&](std::uint8_t b) {
        const bool taken = port_.Command(b);
        acknowledged += taken ? 1 : 0;
        return taken;
      },
      bytes);
  port_.Close();
  // The rule keeps no byte to name: the unit as a whole was refused.
  v.result = sent ? Result::kAccepted : Result::kRefused;
  v.acknowledged = acknowledged;
  return v;
}

Verdict RestartTransport::Setting(int id, int value) { return Send(MakeSettingPacket(id, value)); }

TypeVerdict RestartTransport::Type(int number, std::span<const std::int16_t> table) {
  // The type and its table are one unit, as the console sends them.
  Bytes bytes;
  for (const Bytes& frame : KeyboardTypeFrames(number, table))
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  TypeVerdict t;
  t.verdict = Send(bytes);
  t.typeRefused = !t.verdict.ok();
  return t;
}

void RestartTransport::Command(std::uint8_t command) {
  std::string ignored;
  if (!port_.Open(&ignored)) return;
  port_.ControllerCommand(command);
  port_.Close();
}

Verdict RestartTransport::Keys(const Bytes& packets, const std::function<void()>&) {
  return Send(packets);
}

}  // namespace tq780::keyboard
