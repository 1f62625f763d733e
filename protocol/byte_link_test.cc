/*
 * Drives the byte link against a simulated controller with chosen faults, and the bare exchange
 * against a port whose status depends on read counts. The fixture joins a recorder, a port and a
 * link; its tests send bytes and compare the outcome with the attempts told to the recorder or the
 * text the port traced to a file. Open has to run first in each of them, since port_ and link_ are
 * null until then. The last test does without the fixture and counts reads and writes instead.
 */
#include "protocol/byte_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device/sim_controller.h"

namespace tq780 {
namespace {

// Every attempt the link tells, in order: "ack", "resend", "gave up" or "out F1".
class Recorder : public LinkObserver {
 public:
  void StatusAttempt(Attempt a) override {
    told.push_back(a == Attempt::kAccepted ? "ack" : a == Attempt::kResend ? "resend" : "gave up");
  }
  void TraceAttempt(std::int16_t value) override {
    // A negative value widens to eight hex digits, so the longest text is 4 + 8 characters and the
    // terminator, 13 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "out %X", static_cast<unsigned>(value));
    told.push_back(text);
  }
  std::vector<std::string> told;
};

class ByteLinkTest : public ::testing::Test {
 protected:
  void Open(const std::string& faults) {
    std::string error;
    auto parsed = sim::ParseFaults(faults, &error);
    ASSERT_TRUE(parsed) << error;
    // Process id and test name keep the traces of tests running side by side apart.
    tracePath_ = ::testing::TempDir() + "link_trace_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // Trace() returns the whole file, so lines left by an earlier run would break the comparisons.
    std::remove(tracePath_.c_str());
    port_ = std::make_unique<sim::SimController>(
        std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", *parsed), tracePath_);
    link_ = std::make_unique<ByteLink>(*port_, &recorder_);
  }

  std::string Trace() {
    std::ifstream in(tracePath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Appends `then` to `first` `times` times: Told({}, 2, "resend") gives two entries.
  std::vector<std::string> Told(std::vector<std::string> first, int times, std::string then) {
    for (int i = 0; i < times; ++i) first.push_back(then);
    return first;
  }

  // The recorder and the port stand before the link because members are destroyed in reverse
  // order, so both outlive the link built on them.
  Recorder recorder_;
  std::unique_ptr<sim::SimController> port_;
  std::unique_ptr<ByteLink> link_;
  std::string tracePath_;
};

TEST_F(ByteLinkTest, AcknowledgedAtOnce) {
  Open("");
  const ByteResult r = link_->SendWithStatus(0xF1);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.reply, std::optional<std::uint8_t>(0xFA));
  EXPECT_EQ(recorder_.told, std::vector<std::string>{"ack"});
  EXPECT_EQ(Trace(), "tx F1\nrx FA\n");
}

TEST_F(ByteLinkTest, NeverAnsweredGivesUpAfterSevenExchanges) {
  Open("absent");
  const ByteResult r = link_->SendWithStatus(0xF1);
  EXPECT_FALSE(r.accepted);
  EXPECT_FALSE(r.reply.has_value());
  // The seventh failure is told as giving up, not as one more resend, hence six and one.
  auto expected = Told({}, 6, "resend");
  expected.push_back("gave up");
  EXPECT_EQ(recorder_.told, expected);
  std::string sevenWaits;  // each reply wait runs out
  for (int i = 0; i < 7; ++i) sevenWaits += "tx F1\nto F1\n";
  EXPECT_EQ(Trace(), sevenWaits);
}

TEST_F(ByteLinkTest, RefusedTwiceThenAccepted) {
  // Exchanges 1 to 2 are answered with FE, so the third try is the first to get FA.
  Open("fe@1-2");
  EXPECT_TRUE(link_->SendWithStatus(0xF1).accepted);
  EXPECT_EQ(recorder_.told, (std::vector<std::string>{"resend", "resend", "ack"}));
  EXPECT_EQ(Trace(), "tx F1\nrx FE\ntx F1\nrx FE\ntx F1\nrx FA\n");
}

// A refusal is told apart from silence by the reply that came with it.
TEST_F(ByteLinkTest, RefusedForGoodKeepsTheReply) {
  // The range covers all seven tries of F1; the F4 below is the eighth exchange and gets through.
  Open("fe@1-7");
  const ByteResult r = link_->SendWithStatus(0xF1);
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.reply, std::optional<std::uint8_t>(0xFE));
  EXPECT_TRUE(link_->SendWithStatus(0xF4).accepted);  // the next byte is a byte of its own
}

// The unchanged exchange value equals the acknowledge code; only a reply that was read counts.
TEST_F(ByteLinkTest, ValueFaWithoutReplyIsNotAccepted) {
  Open("absent");
  EXPECT_FALSE(link_->SendWithStatus(0xFA).accepted);
  EXPECT_EQ(recorder_.told.size(), 7u);
  EXPECT_EQ(recorder_.told.back(), "gave up");

  EXPECT_FALSE(link_->SendWithTrace(0xFA).accepted);
  std::string sevenTwice;  // each sender tried it seven times, and every wait ran out
  for (int i = 0; i < 14; ++i) sevenTwice += "tx FA\nto FA\n";
  EXPECT_EQ(Trace(), sevenTwice);
}

TEST_F(ByteLinkTest, FirstByteAfterD1IsTakenByTheController) {
  Open("");
  // After command D1 the controller keeps the next data byte for its output port. The first F1
  // therefore ends there ("op") and its reply wait runs out; only the resent F1 reaches the
  // keyboard.
  link_->WriteControllerCommand(0xD1);
  EXPECT_TRUE(link_->SendWithStatus(0xF1).accepted);
  EXPECT_EQ(recorder_.told, (std::vector<std::string>{"resend", "ack"}));
  EXPECT_EQ(Trace(), "cc D1\nop F1\nto F1\ntx F1\nrx FA\n");
  EXPECT_EQ(port_->outputPort(), 0xF1);
}

TEST_F(ByteLinkTest, TraceSenderTellsEveryAttemptAndNoStatus) {
  Open("absent");
  EXPECT_FALSE(link_->SendWithTrace(0x80).accepted);
  // Seven values and nothing else: even giving up is not told by this sender.
  EXPECT_EQ(recorder_.told, Told({}, 7, "out 80"));
}

TEST_F(ByteLinkTest, StaleByteOnTheDataPortIsNotTakenForTheReply) {
  Open("");
  port_->HoldInterrupts();
  port_->Type(0x1E);  // a keystroke stays waiting while interrupts are held
  // The waiting 1E must not come back as the answer to F1, so the exchange has to end without a
  // value.
  EXPECT_FALSE(ExchangeRaw(*port_, 0xF1).has_value());
  port_->ReleaseInterrupts();
  EXPECT_EQ(ExchangeRaw(*port_, 0xF4), std::optional<std::uint8_t>(0xFA));
}

// A controller whose status is a function of the read count: how many status reads each
// wait spends, and whether the reply is read, write by write.
class CountingPort : public ControllerPort {
 public:
  // `read` is the number of this status read, from 1. `afterWrite` counts from the latest data
  // write, 1 for the first read after it, and is -1 before any write.
  explicit CountingPort(std::function<std::uint8_t(long read, long afterWrite)> status)
      : status_(std::move(status)) {}
  std::uint8_t ReadStatus() override {
    ++reads;
    return status_(reads, writes ? reads - readsAtWrite_ : -1);
  }
  void WriteCommand(std::uint8_t) override { ++commands; }
  void WriteData(std::uint8_t) override {
    ++writes;
    readsAtWrite_ = reads;
  }
  std::uint8_t ReadData() override {
    ++dataReads;
    return 0xFA;
  }
  void HoldInterrupts() override { ++held; }
  void ReleaseInterrupts() override { --held; }

  long reads = 0, writes = 0, commands = 0, dataReads = 0, held = 0;

 private:
  std::function<std::uint8_t(long, long)> status_;
  long readsAtWrite_ = 0;
};

// An exchange has three waits: up to 65536 reads for the input-full bit to clear, then, after the
// write, up to 65536 for output-full to clear and up to 393216 for it to set.
TEST(ExchangeWaits, AreCountedInStatusReads) {
  constexpr long kBusy = kStatusInputFull, kFull = kStatusOutputFull;
  struct Case {
    const char* what;
    std::function<std::uint8_t(long, long)> status;
    long reads, writes;
    bool replied;
  };
  // Expected reads add up wait by wait. In the second case read 65536 finds the controller ready,
  // one more sees the data port empty and one sees the reply. In the last two, read 393217 after
  // the write is the last one made, so a reply showing at 393218 is missed.
  const Case cases[] = {
      {"controller never takes a byte", [](long, long) { return kBusy; }, 65536, 0, false},
      {"ready at the last read, reply at once",
       [](long r, long w) { return r < 65536 ? kBusy : (w == 2 ? kFull : 0); }, 65536 + 1 + 1, 1,
       true},
      {"a byte stays waiting", [](long, long w) { return w < 0 ? 0 : kFull; }, 1 + 65536, 1, false},
      {"no reply", [](long, long) { return 0; }, 1 + 1 + 393216, 1, false},
      {"reply at the last read", [](long, long w) { return w == 1 + 393216 ? kFull : 0; },
       1 + 1 + 393216, 1, true},
      {"reply one read too late", [](long, long w) { return w == 2 + 393216 ? kFull : 0; },
       1 + 1 + 393216, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingPort port(c.status);
    const std::int16_t value = ExchangeByte(port, 0x1F1);
    EXPECT_EQ(port.reads, c.reads);
    EXPECT_EQ(port.writes, c.writes);
    EXPECT_EQ(port.dataReads, c.replied ? 1 : 0);
    EXPECT_EQ(value, c.replied ? 0xFA : 0x1F1);  // unchanged, high half too, without a reply
    EXPECT_EQ(port.held, 0);                     // interrupts given back
  }

  CountingPort stuck([](long, long) { return kBusy; });
  EXPECT_FALSE(WriteControllerCommand(stuck, 0xD1));
  // The command is written once even though the wait fails; the false result is what tells the
  // caller.
  EXPECT_EQ(stuck.commands, 1);
  EXPECT_EQ(stuck.reads, 65536);
}

}  // namespace
}  // namespace tq780
