#include "device/sim_controller.h"

#include <gtest/gtest.h>

#include "protocol/byte_link.h"

namespace tq780::sim {
namespace {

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

}  // namespace
}  // namespace tq780::sim
