#include "console/link_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq780::console {
namespace {

using Attempt = LinkObserver::Attempt;

struct Drawn {
  Screen screen;
  LinkStatus status{screen};
  std::vector<std::string> presented;  // the status field each time the screen is drawn
  Drawn() {
    screen.SetPresenter([this] { presented.push_back(screen.Text(25, 60, 21)); });
  }
  void Tell(std::initializer_list<Attempt> attempts) {
    for (const Attempt a : attempts) status.StatusAttempt(a);
  }
};

const std::string kLinking = "STATUS:Linking       ", kResend = "STATUS:Resend        ",
                  kNone = "STATUS:No Responce   ";

TEST(LinkStatus, WritesEachVerdictOverTheOneBefore) {
  const struct {
    const char* what;
    std::initializer_list<Attempt> attempts;
    std::vector<std::string> presented;
  } cases[] = {
      {"acknowledged at once", {Attempt::kAccepted}, {kLinking}},
      {"refused twice, then accepted",
       {Attempt::kResend, Attempt::kResend, Attempt::kAccepted},
       {kResend, kResend, kLinking}},
      {"given up",
       {Attempt::kResend, Attempt::kResend, Attempt::kResend, Attempt::kResend, Attempt::kResend,
        Attempt::kResend, Attempt::kGaveUp},
       {kResend, kResend, kResend, kResend, kResend, kResend, kNone}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn d;
    d.Tell(c.attempts);
    EXPECT_EQ(d.presented, c.presented);
    EXPECT_EQ(d.screen.Text(25, 60, 21), c.presented.back());
  }
}

// An absent keyboard gives up on byte after byte: the first give-up is drawn, the ones after
// it change nothing the operator needs to see until a byte is acknowledged again. The
// screen itself always holds the last attempt's verdict.
TEST(LinkStatus, GiveUpsAfterTheFirstAreNotDrawnUntilAnAcknowledgement) {
  Drawn d;
  d.Tell({Attempt::kResend, Attempt::kGaveUp});
  ASSERT_EQ(d.presented, (std::vector<std::string>{kResend, kNone}));
  d.Tell({Attempt::kResend});
  EXPECT_EQ(d.screen.Text(25, 60, 21), kResend);
  d.Tell({Attempt::kResend, Attempt::kGaveUp});
  EXPECT_EQ(d.presented.size(), 2u);
  EXPECT_EQ(d.screen.Text(25, 60, 21), kNone);
  d.Tell({Attempt::kResend, Attempt::kAccepted, Attempt::kResend});
  EXPECT_EQ(d.presented, (std::vector<std::string>{kResend, kNone, kLinking, kResend}));
}

// The next step on the same absent keyboard, after its screen wrote its verdict over the
// field, shows its own give-up again.
TEST(LinkStatus, GiveUpIsDrawnAgainOnceTheFieldShowsAStepsVerdict) {
  Drawn d;
  d.Tell({Attempt::kGaveUp, Attempt::kGaveUp});
  ASSERT_EQ(d.presented.size(), 1u);
  d.screen.WriteAt(25, 60, "STATUS: SET FAIL    ");
  d.Tell({Attempt::kResend, Attempt::kGaveUp, Attempt::kResend});
  EXPECT_EQ(d.presented, (std::vector<std::string>{kNone, kResend, kNone}));
}

TEST(LinkStatus, TraceLeavesTheDigitsOfALongerByte) {
  Drawn d;
  int drawn = 0;
  d.screen.SetPresenter([&] { ++drawn; });
  d.status.TraceAttempt(0xF1);
  d.status.TraceAttempt(0x00);
  EXPECT_EQ(d.screen.Text(24, 50, 7), "OUT :01");
  EXPECT_EQ(d.screen.Text(25, 60, 7), std::string(7, ' '));  // no status text
  EXPECT_EQ(drawn, 2);
}

}  // namespace
}  // namespace tq780::console
