// tq780 verify --card: a swipe through the keyboard's card reader checked against the
// layout's reader settings (sentinels, the carriage return after the data) with the table of
// its keyboard type.
#pragma once

#include <optional>
#include <string>

#include "cli/context.h"
#include "cli/verify.h"
#include "keyboard/card_check.h"

namespace tq780::cli {

struct CardPlan {
  keyboard::CardExpect expect;
  std::string typeName;  // the keyboard type whose table reads the card
  Outcome failure;
  bool ok() const { return failure.status == kDone; }
};

// The layout's reader settings and its keyboard type's table (U.S. when it names none),
// read before the keyboard is taken.
CardPlan PlanCard(Context& ctx, const std::string& file);

Outcome VerifyCard(Context& ctx, const std::string& file, const CardPlan& plan,
                   const VerifyOptions& options);

}  // namespace tq780::cli
