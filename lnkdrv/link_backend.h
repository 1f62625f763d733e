// The ways the port driver reaches the keyboard. Each backend opens a connection, and a
// connection knows two things: send a byte to the keyboard and learn whether it was
// acknowledged, and write the controller's command port. TQ780_LINK names the backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tq780::lnk {

class Connection {
 public:
  virtual ~Connection() = default;
  // True exactly when the keyboard answered the acknowledge code.
  virtual bool Command(std::uint8_t b) = 0;
  virtual void WriteCommandPort(std::uint8_t b) = 0;
};

struct Backend {
  const char* name;  // the value of TQ780_LINK that selects it
  // A new connection, or nothing with `error` set.
  std::unique_ptr<Connection> (*open)(std::string* error);
};

// The backend named by TQ780_LINK (unset or empty: "sim"), or nothing with `error` set.
const Backend* ChooseBackend(std::string* error);

}  // namespace tq780::lnk
