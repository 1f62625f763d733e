// One port-driver connection: the link opened for it, one exchange per byte as the console's
// link does it but without its retries (the caller decides what a refusal means).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/link_select.h"
#include "keyboard/port_borrow.h"

namespace tq780::lnk {

class Connection {
 public:
  // `link` is the chosen link, not yet open; false with `error` when it cannot be opened.
  bool Open(LinkChoice link, std::string* error);
  ~Connection();

  // The keyboard's answer to `b`; none when it did not answer.
  std::optional<std::uint8_t> Command(std::uint8_t b);
  void WriteCommandPort(std::uint8_t b);

  // The end of one LNK_Open .. LNK_Close on a held connection: as the end of a connection,
  // but the port stays borrowed.
  void EndUse();

 private:
  std::unique_ptr<Link> link_;
  std::optional<keyboard::PortBorrow> borrow_;  // the port, from Open to the end
  std::vector<std::uint8_t> accepted_;          // the first bytes the keyboard took
  std::uint8_t previous_ = 0;                   // the byte of the last exchange
};

}  // namespace tq780::lnk
