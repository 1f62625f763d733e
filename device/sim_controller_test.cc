/*
 * Drives the simulated controller through its port calls and checks which bytes reach the program
 * and which the interrupt handler takes. Time moves only with status reads, so the tests poll to
 * let delayed replies arrive. Holding interrupts keeps a byte in the output buffer for the test to
 * read; otherwise the handler takes it and TakeHandled hands it over once.
 */
#include "device/sim_controller.h"

#include <gtest/gtest.h>

#include "protocol/byte_link.h"

namespace tq780::sim {
namespace {

// The class can be neither copied nor moved, so the return must build the object in place;
// returning a named local would not compile.
SimController NewController() {
  return SimController(std::make_unique<SimKeyboard>(NewKeyboardMemory(), "", Faults{}), "");
}

TEST(SimController, InterruptHandlerTakesBytesUnlessHeld) {
  SimController c = NewController();
  c.Type(0x1E);
  EXPECT_EQ(c.ReadStatus() & kStatusOutputFull, 0);  // the handler took it
  EXPECT_EQ(c.ReadData(), 0x1E);                     // the register keeps the last byte
  EXPECT_EQ(c.TakeHandled(), std::deque<std::uint8_t>{0x1E});

  c.HoldInterrupts();
  c.Type(0x9E);
  EXPECT_EQ(c.ReadStatus() & kStatusOutputFull, kStatusOutputFull);
  // Reading the byte before the release empties the buffer, so the handler finds nothing to take
  // afterwards.
  EXPECT_EQ(c.ReadData(), 0x9E);
  c.ReleaseInterrupts();
  EXPECT_TRUE(c.TakeHandled().empty());
}

TEST(SimController, ControllerCommands) {
  SimController c = NewController();
  ASSERT_TRUE(WriteControllerCommand(c, 0xA7));
  EXPECT_FALSE(c.keyboard().memory().mousePort);
  ASSERT_TRUE(WriteControllerCommand(c, 0xA8));
  EXPECT_TRUE(c.keyboard().memory().mousePort);

  // Without the hold, the handler would take the answer to D0 before the loop below could see the
  // buffer full.
  c.HoldInterrupts();
  ASSERT_TRUE(WriteControllerCommand(c, 0xD0));
  std::uint8_t status = 0;
  for (int i = 0; i < 4 && !(status & kStatusOutputFull); ++i) status = c.ReadStatus();
  ASSERT_TRUE(status & kStatusOutputFull);
  EXPECT_EQ(c.ReadData(), c.outputPort());
  c.ReleaseInterrupts();
}

TEST(SimController, ResetAnswersAckThenSelfTest) {
  SimController c = NewController();
  EXPECT_EQ(ExchangeRaw(c, 0xFF), std::optional<std::uint8_t>(0xFA));
  for (int i = 0; i < 20; ++i) c.ReadStatus();  // the AA arrives later and the handler takes it
  EXPECT_EQ(c.TakeHandled(), std::deque<std::uint8_t>{0xAA});
  EXPECT_EQ(c.keyboard().memory().resets, 1);
}

TEST(SimController, SelfTestCodeIsNotTakenForTheNextReply) {
  // Right after the reset's acknowledge, before the AA has come.
  SimController c = NewController();
  EXPECT_EQ(ExchangeRaw(c, 0xFF), std::optional<std::uint8_t>(0xFA));
  // The AA falls due during this exchange, which must still return the FA that answers F1 and
  // leave the AA to the handler.
  EXPECT_EQ(ExchangeRaw(c, 0xF1), std::optional<std::uint8_t>(0xFA));
  EXPECT_EQ(c.TakeHandled(), std::deque<std::uint8_t>{0xAA});
  // These bytes continue the frame F1 began; the stored setting shows that the keyboard received
  // it whole and in step.
  for (std::uint8_t b : {0x01, 0x02, 0x00, 0xF4})
    EXPECT_EQ(ExchangeRaw(c, b), std::optional<std::uint8_t>(0xFA));
  EXPECT_EQ(c.keyboard().memory().settings.at(2), 1);
}

// The controller's own wait steps its clock; it must end as the loop of status reads does:
// the same answer, and the same state afterwards (what the handler took, what is read next).
TEST(SimController, WaitEndsAsTheLoopOfReadsDoes) {
  struct Case {
    const char* what;
    std::uint8_t sent;  // written with interrupts held, then the wait
    std::uint8_t mask, want;
    long reads;
  };
  const Case cases[] = {
      {"reply at the second read, one read", 0xF4, kStatusOutputFull, kStatusOutputFull, 1},
      {"reply at the second read, two reads", 0xF4, kStatusOutputFull, kStatusOutputFull, 2},
      {"reply waited for in full", 0xF4, kStatusOutputFull, kStatusOutputFull, kReplyWait},
      {"buffer empty after the write", 0xF4, kStatusOutputFull, 0, kReadyWait},
      {"controller takes the byte", 0xF4, kStatusInputFull, 0, kReadyWait},
      {"an unknown byte is refused", 0xAB, kStatusOutputFull, kStatusOutputFull, 5},
      {"reset: the self-test code is late", 0xFF, kStatusOutputFull, kStatusOutputFull, 9},
      {"nothing will come", 0x00, kStatusOutputFull, kStatusOutputFull, kReplyWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimController stepped = NewController(), counted = NewController();
    for (SimController* s : {&stepped, &counted}) {
      s->HoldInterrupts();
      // In the table 0x00 means that nothing is written, so that wait has no reply to find.
      if (c.sent != 0x00) s->WriteData(c.sent);
    }
    // The qualified name bypasses the override and runs the base class's loop of status reads.
    EXPECT_EQ(stepped.WaitStatus(c.mask, c.want, c.reads),
              counted.ControllerPort::WaitStatus(c.mask, c.want, c.reads));
    EXPECT_EQ(stepped.ReadStatus(), counted.ReadStatus());
    EXPECT_EQ(stepped.ReadData(), counted.ReadData());
    // Twenty more reads bring in whatever is still on its way, such as the reset's AA, so a clock
    // left at a different point shows up in the handled bytes.
    for (SimController* s : {&stepped, &counted}) {
      s->ReleaseInterrupts();
      for (int i = 0; i < 20; ++i) s->ReadStatus();
    }
    EXPECT_EQ(stepped.TakeHandled(), counted.TakeHandled());
  }
}

}  // namespace
}  // namespace tq780::sim
