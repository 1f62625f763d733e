// A download followed by the check of the keyboard key by key (program --verify): the
// keyboard is held from the download's first byte to the check's last, and is ok only when
// both are.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/context.h"
#include "cli/verify.h"

namespace tq780::cli {

struct ProgramCheck {
  VerifyPlan plan;
  VerifyOptions options;
};

// The check of FILE for program --verify, read before anything is sent; nothing (the
// failure reported, its status in `status`) when FILE cannot give one.
std::optional<ProgramCheck> PlanProgramCheck(Context& ctx, const std::string& file,
                                             const std::string& keys, bool keysGiven, int* status);

// Runs `download`, then, when it was accepted and `check` is given, the check: its outcome
// with "verified" among its members.
Outcome ProgramAndCheck(Context& ctx, const std::string& file,
                        const std::optional<ProgramCheck>& check,
                        const std::function<Outcome()>& download);

}  // namespace tq780::cli
