// The keyboard held for a whole download through the control (TQX_Hold .. TQX_Unhold), so
// that no other program sends between its keys or switches the mouse port on in the middle
// of it. A control without the hold (another build's) leaves each of its transfers on its
// own, as before.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tq780::tool {

class LinkHold {
 public:
  LinkHold() = default;
  ~LinkHold();
  LinkHold(const LinkHold&) = delete;
  LinkHold& operator=(const LinkHold&) = delete;

  // False with the control's reason ("... is in use by tq780 (process 1234)") when another
  // program holds the keyboard or it cannot be reached; true otherwise, held or not.
  bool Take(QString* why);
  void Release();

  // The keyboard's answer to the last byte the control sent (0xFE: it refused it), -1 when
  // nothing answered; none when the control cannot tell (or Take found no control).
  std::optional<int> LastReply() const;

 private:
  void (*unhold_)() = nullptr;
  int32_t (*last_reply_)() = nullptr;
};

}  // namespace tq780::tool
