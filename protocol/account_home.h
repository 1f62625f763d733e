// The home folder when HOME is unset (a service, `env -i`): the account's, as the shell would
// have set it, so that no program falls back to the working folder.
#pragma once

#include <string>

namespace tq780 {

// The account's home from the password database; empty when it has none (or not an absolute
// one).
std::string AccountHome();

}  // namespace tq780
