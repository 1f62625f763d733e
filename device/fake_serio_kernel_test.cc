// The fake kernel's per-byte stamps, which the serio wire benchmark splits its time by: one
// pair per byte on each side, in the order cause comes before effect.
#include "device/fake_serio_kernel.h"

#include <gtest/gtest.h>

#include "device/fake_kernel_fixture.h"
#include "protocol/byte_link.h"

namespace tq780 {
namespace {

using FakeKernelStamps = FakeKernel;

TEST_F(FakeKernelStamps, EachByteIsStampedOnBothSidesOfTheWire) {
  constexpr std::chrono::milliseconds kWire{2};
  kernel_->SetKeyboard();
  kernel_->StartThread(kWire);
  LinkSideWait linkSide;
  SerioPort port("serio0", paths_, kPatientRead, &linkSide);
  std::string error;
  ASSERT_TRUE(port.Open(&error)) << error;
  const Bytes sent = {0xF4, 0xF4, 0xF4};
  for (const std::uint8_t b : sent)
    EXPECT_EQ(ExchangeRaw(port, b), std::optional<std::uint8_t>(kAck));
  port.Close();
  kernel_->StopThread();

  const std::vector<ByteStamp> inKernel = kernel_->stamps();
  const std::vector<ByteStamp>& atLink = linkSide.stamps();
  EXPECT_EQ(received(), sent);
  ASSERT_EQ(inKernel.size(), sent.size());
  ASSERT_EQ(atLink.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    // The answer is written no sooner than a wire time after the byte was taken, and is
    // there for the port only after it was written.
    EXPECT_GE(inKernel[i].out - inKernel[i].in, kWire);
    EXPECT_LE(inKernel[i].out, atLink[i].out);
    EXPECT_LE(atLink[i].in, atLink[i].out);
    // The next byte is written only after this answer was read.
    if (i + 1 < sent.size()) {
      EXPECT_LE(atLink[i].out, inKernel[i + 1].in);
    }
  }
}

}  // namespace
}  // namespace tq780
