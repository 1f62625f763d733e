#include "keyboard/session.h"

#include <gtest/gtest.h>

#include "keyboard/scripted_port.h"

namespace tq780::keyboard {
namespace {

const std::vector<std::uint8_t> kPacket = {0xF1, 0x01, 0x02, 0x00, 0xF4};

// Answers attempts from `from` to `to` (from 0) with `reply`, or with nothing; the rest are
// acknowledged.
ScriptedPort::Answer Fail(int from, int to, std::optional<std::uint8_t> reply) {
  // Attempts are numbered across the whole port, not per byte: with 2 to 8, two bytes pass first
  // and the third then fails all seven of its attempts.
  return [=](int attempt, std::uint8_t) {
    return attempt >= from && attempt <= to ? reply : std::optional<std::uint8_t>(0xFA);
  };
}

TEST(Unit, VerdictNamesTheFirstByteGivenUpOnAndHowAndSendsTheRest) {
  const struct {
    const char* what;
    ScriptedPort::Answer answer;
    Result result;
    long at;
    std::optional<std::uint8_t> reply;
    // Resends count too: 2 bytes, 7 attempts at the third and 2 more bytes make 11. Six refusals
    // and an acceptance also take 7 attempts, so only the verdict tells the cases apart.
    std::size_t attempts;
  } cases[] = {
      {"all acknowledged", {}, Result::kAccepted, -1, std::nullopt, 5},
      {"third byte never answered", Fail(2, 8, std::nullopt), Result::kNoAnswer, 2, std::nullopt,
       11},
      {"third byte refused seven times", Fail(2, 8, 0xFE), Result::kRefused, 2, 0xFE, 11},
      {"refused six times, then accepted", Fail(2, 7, 0xFE), Result::kAccepted, -1, std::nullopt,
       11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPort port(c.answer);
    ByteLink link(port);
    Session session(link);
    // Copied out of the inner scope, whose end destroys the unit, so that the closing of the port
    // can be checked below.
    Verdict v;
    {
      Unit unit(session);
      ASSERT_TRUE(unit.open());
      unit.Send(kPacket);
      v = unit.verdict();
    }
    EXPECT_EQ(v.result, c.result);
    EXPECT_EQ(v.at, c.at);
    EXPECT_EQ(v.reply, c.reply);
    if (c.at >= 0) {
      EXPECT_EQ(v.byte, kPacket[static_cast<std::size_t>(c.at)]);
    }
    // The byte given up on is the one missing; the two before it and the two after it are
    // acknowledged.
    EXPECT_EQ(v.acknowledged, c.result == Result::kAccepted ? 5 : 4);
    EXPECT_EQ(port.written.size(), c.attempts);  // the console's rule: the rest still goes
    EXPECT_EQ(port.opened, 1);
    EXPECT_EQ(port.closed, 1);  // given back at the unit's end
  }
}

TEST(Unit, PortThatCannotBeBorrowedHearsNothing) {
  ScriptedPort port;
  port.refuseOpen = true;
  ByteLink link(port);
  Session session(link);
  Unit unit(session);
  EXPECT_FALSE(unit.open());
  unit.Send(kPacket);
  unit.Command(0xD1);
  EXPECT_EQ(unit.verdict().result, Result::kPortError);
  EXPECT_EQ(unit.verdict().portError, "the port is busy");
  EXPECT_TRUE(port.written.empty());
  EXPECT_TRUE(port.commands.empty());
}

TEST(Session, EndsEarlyAtTheFirstByteGivenUpOnUntilResumed) {
  ScriptedPort port(Fail(1, 7, std::nullopt));
  ByteLink link(port);
  Session session(link);
  // With no stop function, a byte given up on is the one thing that can end this session.
  session.EndEarly({});
  {
    Unit unit(session);
    unit.Send(kPacket);
    EXPECT_EQ(unit.verdict().result, Result::kNoAnswer);
    EXPECT_EQ(unit.verdict().at, 1);
  }
  EXPECT_EQ(port.written.size(), 1u + 7u);  // nothing after the byte given up on
  EXPECT_TRUE(session.ended());
  EXPECT_FALSE(session.stopped());
  {
    Unit next(session);  // a later unit sends nothing either
    next.Send(kPacket);
    // The result is kStopped although stopped() is false: it says that the session had already
    // ended, not that a stop was asked for.
    EXPECT_EQ(next.verdict().result, Result::kStopped);
  }
  EXPECT_EQ(port.written.size(), 8u);
  session.Resume();
  Unit again(session);
  again.Send(kPacket);
  EXPECT_TRUE(again.verdict().ok());
  // The script fails attempts 1 to 7 only, so all 5 bytes pass at once: 8 + 5 = 13.
  EXPECT_EQ(port.written.size(), 13u);
}

TEST(Session, StopAskedForEndsTheTransferAtTheNextBoundary) {
  ScriptedPort port;
  ByteLink link(port);
  Session session(link);
  bool stop = false;
  // Captured by reference, so that setting the flag later is seen at the next boundary.
  session.EndEarly([&] { return stop; });
  Unit unit(session);
  EXPECT_TRUE(unit.Boundary());
  unit.Send(kPacket);
  stop = true;
  unit.Send(kPacket);  // a frame under way is not cut
  EXPECT_FALSE(unit.Boundary());
  unit.Send(kPacket);
  // Two packets of 5 went out; the third came after the boundary that ended the session.
  EXPECT_EQ(port.written.size(), 10u);
  EXPECT_EQ(unit.verdict().result, Result::kStopped);
  EXPECT_EQ(unit.verdict().acknowledged, 10);
  EXPECT_TRUE(session.stopped());
}

// Without EndEarly (the console) a stop is never asked for and a failure ends nothing.
TEST(Session, ConsoleSessionSendsEveryByteAfterAFailure) {
  ScriptedPort port(Fail(0, 6, std::nullopt));
  ByteLink link(port);
  Session session(link);
  Unit unit(session);
  unit.Send(kPacket);
  EXPECT_TRUE(unit.Boundary());
  unit.Send(kPacket);
  // The first byte takes 7 attempts, the rest of its packet 4 and the second packet 5. That clean
  // second packet does not clear the failure already in the verdict.
  EXPECT_EQ(port.written.size(), 7u + 4u + 5u);
  EXPECT_EQ(unit.verdict().result, Result::kNoAnswer);
  EXPECT_EQ(unit.verdict().at, 0);
  EXPECT_FALSE(session.ended());
}

// A keyboard that restarts on its own, its AA gone to the system around an exchange: after
// the reply, the byte was lost with its frame; before the write, the frame's earlier bytes
// were, unless the byte is the frame's first.
TEST(Unit, RestartSeenOnItsOwnSendsTheFrameAgainWhenItLostAnything) {
  using Restart = ControllerPort::Restart;
  const struct {
    const char* what;
    int attempt;
    Restart when;
    std::vector<std::uint8_t> written;
  } cases[] = {
      {"after the third byte's reply",
       2,
       Restart::kAfterReply,
       {0xF1, 0x01, 0x02, 0xF1, 0x01, 0x02, 0x00, 0xF4}},
      {"before the third byte",
       2,
       Restart::kBeforeWrite,
       {0xF1, 0x01, 0x02, 0xF1, 0x01, 0x02, 0x00, 0xF4}},
      {"before the first byte", 0, Restart::kBeforeWrite, {0xF1, 0x01, 0x02, 0x00, 0xF4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPort port;
    port.restarts[c.attempt] = c.when;
    ByteLink link(port);
    Session session(link);
    Unit unit(session);
    unit.Send(kPacket);
    EXPECT_TRUE(unit.verdict().ok());
    EXPECT_EQ(unit.verdict().acknowledged, 5);
    EXPECT_EQ(port.written, c.written);
  }
}

}  // namespace
}  // namespace tq780::keyboard
