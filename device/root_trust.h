// What root believes of a user's environment: a tree named in it (su without -, sudo -E) is
// used only when nobody but root can change anything on its way, so that a user cannot lead
// root to a device or file of their choosing.
#pragma once

#include <string>

namespace tq780 {

// True when every folder on the way to `path` (links resolved) and `path` itself are root's
// and no one else may write to them (a sticky folder such as /tmp excepted): `resolved` gets
// the path with its links resolved, which is what is used from then on. False with the first
// folder that is not, or why the path cannot be resolved, in `why`.
bool OwnedByRootAllTheWay(const std::string& path, std::string* resolved, std::string* why);

}  // namespace tq780
