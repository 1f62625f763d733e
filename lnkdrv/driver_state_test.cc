// Every state of the port driver against every one of its C functions: the state it leaves,
// what it returns, what reached the simulated keyboard and whether the keyboard stays taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device/keyboard_lock.h"
#include "device/test_support/sim_environment.h"
#include "lnkdrv/driver.h"
#include "lnkdrv/lnkdrv.h"

namespace tq780::lnk {
namespace {

using S = DriverState;
using Lines = std::vector<std::string>;

const char* Name(S s) {
  switch (s) {
    case S::kClosed:
      return "closed";
    case S::kOpen:
      return "open";
    case S::kHeld:
      return "held";
    case S::kHeldInUse:
      return "held in use";
  }
  return "?";
}

std::string Hex(int v) {
  if (v < 0) return std::to_string(v);
  char text[16];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(v) & 0xFFu);
  return text;
}

// Each call as a text of what it returned: "-" for the functions without a result.
struct Call {
  const char* name;
  std::function<std::string()> run;
};

const Call kCalls[] = {
    {"InstallDriver", [] { return std::to_string(InstallDriver()); }},
    {"LNK_Open", [] { return std::to_string(LNK_Open()); }},
    {"LNK_Command", [] { return std::to_string(LNK_Command(0xF4)); }},
    {"LNK_OUT_STS", [] { return LNK_OUT_STS(0xA7), std::string("-"); }},
    {"LNK_Close", [] { return LNK_Close(), std::string("-"); }},
    {"LNK_Hold", [] { return std::to_string(LNK_Hold()); }},
    {"LNK_Unhold", [] { return LNK_Unhold(), std::string("-"); }},
    {"LNK_LastReply", [] { return Hex(LNK_LastReply()); }},
    {"LNK_LastError", [] { return std::string(LNK_LastError()); }},
    {"LNK_LinkName", [] { return std::string(LNK_LinkName(nullptr)); }},
};

struct Case {
  S from;
  const char* call;
  std::string result;
  S to;
  Lines heard;    // trace lines of the call
  bool refused;   // LNK_LastError says why afterwards
  int lastReply;  // LNK_LastReply afterwards
};

class DriverStateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    LNK_Close();
    LNK_Unhold();
    LNK_Close();
  }

  // Reaches `state` with one byte accepted on the way, so that the reply kept (FA) shows
  // which calls forget it; LNK_LastError is "", and the call's trace lines start here.
  void Reach(S state) {
    if (state == S::kHeld || state == S::kHeldInUse) {
      ASSERT_EQ(LNK_Hold(), 1) << LNK_LastError();
    }
    ASSERT_EQ(LNK_Open(), 1) << LNK_LastError();
    ASSERT_EQ(LNK_Command(0xF4), 1);
    if (state == S::kClosed || state == S::kHeld) LNK_Close();
    ASSERT_EQ(CurrentDriverState(), state);
    ASSERT_STREQ(LNK_LastError(), "");
    traced_ = sim_.TraceLines().size();
  }

  // The trace lines since Reach (the open link keeps writing to its trace file).
  Lines Heard() const {
    const Lines lines = sim_.TraceLines();
    return Lines(lines.begin() + static_cast<long>(std::min(traced_, lines.size())), lines.end());
  }

  // Whether another program would find the keyboard taken.
  bool KeyboardTaken() {
    KeyboardLock other;
    std::string error;
    return !other.Acquire(StateLockPath(sim_.statePath()), "the keyboard", &error,
                          std::chrono::milliseconds(0));
  }

  test::SimEnvironment sim_{"lnkdrv_state"};
  std::size_t traced_ = 0;
};

TEST_F(DriverStateTest, EveryStateAgainstEveryCall) {
  const Lines none;
  const Lines command = {"tx F4", "rx FA"};
  const Lines controller = {"cc A7"};
  const char* sim = "simulated keyboard";
  const Case cases[] = {
      // From closed: a bracket or a hold opens; nothing is sent.
      {S::kClosed, "InstallDriver", "1", S::kClosed, none, false, 0xFA},
      {S::kClosed, "LNK_Open", "1", S::kOpen, none, false, -1},
      {S::kClosed, "LNK_Command", "0", S::kClosed, none, false, -1},
      {S::kClosed, "LNK_OUT_STS", "-", S::kClosed, none, false, 0xFA},
      {S::kClosed, "LNK_Close", "-", S::kClosed, none, false, 0xFA},
      {S::kClosed, "LNK_Hold", "1", S::kHeld, none, false, -1},
      {S::kClosed, "LNK_Unhold", "-", S::kClosed, none, false, 0xFA},
      {S::kClosed, "LNK_LastReply", "FA", S::kClosed, none, false, 0xFA},
      {S::kClosed, "LNK_LastError", "", S::kClosed, none, false, 0xFA},
      {S::kClosed, "LNK_LinkName", sim, S::kClosed, none, false, 0xFA},
      // Open: bytes go through; a second bracket or a hold is refused and changes nothing.
      {S::kOpen, "InstallDriver", "1", S::kOpen, none, false, 0xFA},
      {S::kOpen, "LNK_Open", "0", S::kOpen, none, true, 0xFA},
      {S::kOpen, "LNK_Command", "1", S::kOpen, command, false, 0xFA},
      {S::kOpen, "LNK_OUT_STS", "-", S::kOpen, controller, false, 0xFA},
      {S::kOpen, "LNK_Close", "-", S::kClosed, none, false, 0xFA},
      {S::kOpen, "LNK_Hold", "0", S::kOpen, none, true, 0xFA},
      {S::kOpen, "LNK_Unhold", "-", S::kOpen, none, false, 0xFA},
      {S::kOpen, "LNK_LastReply", "FA", S::kOpen, none, false, 0xFA},
      {S::kOpen, "LNK_LastError", "", S::kOpen, none, false, 0xFA},
      {S::kOpen, "LNK_LinkName", sim, S::kOpen, none, false, 0xFA},
      // Held between brackets: nothing is sent until a bracket opens.
      {S::kHeld, "InstallDriver", "1", S::kHeld, none, false, 0xFA},
      {S::kHeld, "LNK_Open", "1", S::kHeldInUse, none, false, -1},
      {S::kHeld, "LNK_Command", "0", S::kHeld, none, false, -1},
      {S::kHeld, "LNK_OUT_STS", "-", S::kHeld, none, false, 0xFA},
      {S::kHeld, "LNK_Close", "-", S::kHeld, none, false, 0xFA},
      {S::kHeld, "LNK_Hold", "0", S::kHeld, none, true, 0xFA},
      {S::kHeld, "LNK_Unhold", "-", S::kClosed, none, false, 0xFA},
      {S::kHeld, "LNK_LastReply", "FA", S::kHeld, none, false, 0xFA},
      {S::kHeld, "LNK_LastError", "", S::kHeld, none, false, 0xFA},
      {S::kHeld, "LNK_LinkName", sim, S::kHeld, none, false, 0xFA},
      // A bracket inside the hold: as an open connection, and its end keeps the hold; an
      // Unhold lets the bracket finish as a connection of its own.
      {S::kHeldInUse, "InstallDriver", "1", S::kHeldInUse, none, false, 0xFA},
      {S::kHeldInUse, "LNK_Open", "0", S::kHeldInUse, none, true, 0xFA},
      {S::kHeldInUse, "LNK_Command", "1", S::kHeldInUse, command, false, 0xFA},
      {S::kHeldInUse, "LNK_OUT_STS", "-", S::kHeldInUse, controller, false, 0xFA},
      {S::kHeldInUse, "LNK_Close", "-", S::kHeld, none, false, 0xFA},
      {S::kHeldInUse, "LNK_Hold", "0", S::kHeldInUse, none, true, 0xFA},
      {S::kHeldInUse, "LNK_Unhold", "-", S::kOpen, none, false, 0xFA},
      {S::kHeldInUse, "LNK_LastReply", "FA", S::kHeldInUse, none, false, 0xFA},
      {S::kHeldInUse, "LNK_LastError", "", S::kHeldInUse, none, false, 0xFA},
      {S::kHeldInUse, "LNK_LinkName", sim, S::kHeldInUse, none, false, 0xFA},
  };
  for (const S from : {S::kClosed, S::kOpen, S::kHeld, S::kHeldInUse}) {
    for (const Call& call : kCalls) {
      SCOPED_TRACE(std::string(Name(from)) + ", " + call.name);
      const Case* c = nullptr;
      for (const Case& each : cases) {
        if (each.from == from && std::string(each.call) == call.name) c = &each;
      }
      if (!c) {
        ADD_FAILURE() << "no case";
        continue;
      }
      Reach(from);
      if (HasFatalFailure()) return;
      EXPECT_EQ(call.run(), c->result);
      EXPECT_EQ(CurrentDriverState(), c->to) << Name(CurrentDriverState());
      EXPECT_EQ(Heard(), c->heard);
      EXPECT_EQ(std::string(LNK_LastError()).empty(), !c->refused) << LNK_LastError();
      EXPECT_EQ(LNK_LastReply(), c->lastReply);
      // Only a closed driver leaves the keyboard to other programs.
      EXPECT_EQ(KeyboardTaken(), c->to != S::kClosed);
      TearDown();
      ASSERT_EQ(CurrentDriverState(), S::kClosed);
    }
  }
}

// An Unhold inside a bracket does not cut the transfer: its bytes still go through, and its
// LNK_Close gives the keyboard back.
TEST_F(DriverStateTest, AnUnholdInsideABracketEndsTheHoldWhenTheBracketCloses) {
  Reach(S::kHeldInUse);
  LNK_Unhold();
  EXPECT_EQ(LNK_Command(0xF4), 1);
  EXPECT_TRUE(KeyboardTaken());
  LNK_Close();
  EXPECT_EQ(CurrentDriverState(), S::kClosed);
  EXPECT_FALSE(KeyboardTaken());
  EXPECT_EQ(Heard(), (Lines{"tx F4", "rx FA"}));
  // The next hold starts afresh.
  EXPECT_EQ(LNK_Hold(), 1) << LNK_LastError();
  EXPECT_EQ(LNK_LastReply(), -1);
}

// A hold or a bracket that cannot reach the keyboard leaves the driver closed, with the
// reason, and the keyboard free.
TEST_F(DriverStateTest, AnUnreachableKeyboardLeavesTheDriverClosed) {
  sim_.env.Set("TQ780_LINK", "nowhere");
  for (int (*open)() : {&LNK_Hold, &LNK_Open}) {
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(CurrentDriverState(), S::kClosed);
    EXPECT_NE(std::string(LNK_LastError()).find("nowhere"), std::string::npos) << LNK_LastError();
    EXPECT_EQ(LNK_Command(0xF4), 0);
  }
  EXPECT_TRUE(sim_.TraceLines().empty());
}

}  // namespace
}  // namespace tq780::lnk
