// The keyboard held for a whole download through the port driver the control has loaded
// (LNK_Hold .. LNK_Unhold), so that no other program sends between its keys or switches the
// mouse port on in the middle of it. A driver without the hold (another build's) leaves each
// of the control's transfers on its own, as before.
#pragma once

#include <QString>
#include <optional>

namespace tq780::tool {

class LinkHold {
 public:
  LinkHold() = default;
  ~LinkHold();
  LinkHold(const LinkHold&) = delete;
  LinkHold& operator=(const LinkHold&) = delete;

  // False with the driver's reason ("... is in use by tq780 (process 1234)") when another
  // program holds the keyboard or it cannot be reached; true otherwise, held or not.
  bool Take(QString* why);
  void Release();

  // The keyboard's answer to the last byte the control sent (0xFE: it refused it), -1 when
  // nothing answered; none when the driver cannot tell (or Take found no driver).
  std::optional<int> LastReply() const;

 private:
  void (*unhold_)() = nullptr;
  int (*last_reply_)() = nullptr;
};

}  // namespace tq780::tool
