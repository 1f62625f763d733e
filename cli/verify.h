// The check of a programmed keyboard key by key: each key of a layout that has codes is
// asked for in turn (or taken in any order, known by what it sends), and what the keyboard
// sends when it is pressed is compared with the layout.
#pragma once

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"
#include "layout/key_check.h"
#include "layout/layout.h"

namespace tq780::cli {

// Reads a layout of any of the three files for a check; false with the failure (status 3)
// when it cannot be read.
bool ReadCheckedLayout(const std::string& file, layout::Layout* layout, Outcome* failure);

struct VerifyPlan {
  std::vector<layout::ExpectedKey> keys;  // in the order they are asked for
  Outcome failure;                        // when the file cannot give a check
  bool ok() const { return failure.status == kDone; }
};

// The keys of FILE that have codes, row by row across the grid as the keyboard lies before
// the operator, a merged block once (its master sends its codes). `keys`: only these (a key
// takes its block along); each must have codes. In any order, keys that send the same are
// refused, since they could not be told apart.
VerifyPlan PlanVerify(const std::string& file, const std::optional<std::vector<int>>& keys,
                      bool anyOrder);

struct VerifyOptions {
  bool anyOrder = false;
  double timeoutSeconds = 0;  // 0: no timeout
  long quietGapMs = layout::kDefaultQuietGapMs;
};

// Checks the keyboard now attached, holding it for the whole check. `waitMask`: the signal
// mask while waiting (the stop signals let through); null: the mask in force.
Outcome VerifyKeyboard(Context& ctx, const std::string& file, const VerifyPlan& plan,
                       const VerifyOptions& options, const sigset_t* waitMask = nullptr);

// Codes as the messages write them: "1C F0 1C".
std::string HexCodes(const std::vector<std::uint8_t>& codes);

}  // namespace tq780::cli
