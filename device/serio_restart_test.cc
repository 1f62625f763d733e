// A keyboard on the serio link that restarts: its AA read as the answer to a byte, or sent on
// its own and gone to the system around an exchange, is a restart to the byte link; the reset
// command's own AA is none.
#include <gtest/gtest.h>

#include "device/fake_kernel_fixture.h"
#include "device/link_select.h"
#include "device/link_trace.h"
#include "device/test_support/scoped_env.h"
#include "keyboard/port_borrow.h"
#include "keyboard/session.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

class SerioRestart : public FakeKernel {
 protected:
  void SetUp() override {
    FakeKernel::SetUp();
    env_.Set("TQ780_SYSFS", paths_.sysfs);
    env_.Set("TQ780_DEV", paths_.dev);
  }
  // The link as every program opens it, its port waiting on the fake kernel's keyboard.
  ControllerPort& Open() {
    choice_ = OpenLink("serio:serio0");
    EXPECT_TRUE(choice_.link) << choice_.error;
    auto& traced = dynamic_cast<TracingPort&>(choice_.link->port());
    dynamic_cast<SerioPort&>(traced.inner()).SetWait(kernel_.get());
    return traced;
  }

  test::ScopedEnv env_;
  LinkChoice choice_;
};

TEST_F(SerioRestart, SelfTestCodeOnItsOwnIsSaidOnceWithWhenItCame) {
  kernel_->SetKeyboard();
  ControllerPort& port = Open();
  keyboard::PortBorrow borrow(port);
  ASSERT_TRUE(borrow.ok()) << borrow.error();
  ByteLink link(port);
  EXPECT_TRUE(link.SendWithStatus(kFrameStart).accepted);
  kernel_->Send({kSelfTestPassed});  // re-plugged between two bytes of a frame
  const ByteResult r = link.SendWithStatus(0x01);
  EXPECT_TRUE(r.restartedBefore);  // it reached the system as the exchange began
  EXPECT_FALSE(r.restarted);
  EXPECT_EQ(received(), (Bytes{kFrameStart, 0x01}));          // not sent again by the byte link
  const ByteResult again = link.SendWithStatus(kFrameStart);  // said once
  EXPECT_TRUE(again.accepted);
  EXPECT_FALSE(again.restarted || again.restartedBefore);
}

TEST_F(SerioRestart, ResetCommandsOwnSelfTestCodeIsNoRestart) {
  kernel_->SetKeyboard();
  ControllerPort& port = Open();
  keyboard::PortBorrow borrow(port);
  ASSERT_TRUE(borrow.ok()) << borrow.error();
  ByteLink link(port);
  EXPECT_TRUE(link.SendWithStatus(0xFF).accepted);  // FA, then AA
  const ByteResult next = link.SendWithStatus(0xF4);
  EXPECT_TRUE(next.accepted);
  EXPECT_FALSE(next.restarted || next.restartedBefore);
}

TEST_F(SerioRestart, SelfTestCodeAsTheAnswerIsARestart) {
  kernel_->SetKeyboard("reset@2");
  ControllerPort& port = Open();
  keyboard::PortBorrow borrow(port);
  ASSERT_TRUE(borrow.ok()) << borrow.error();
  ByteLink link(port);
  EXPECT_TRUE(link.SendWithStatus(kFrameStart).accepted);
  EXPECT_TRUE(link.SendWithStatus(0x01).restarted);
  EXPECT_EQ(received(), (Bytes{kFrameStart, 0x01}));  // not sent again by the byte link
}

// A self-test code already in when the port is borrowed (the keyboard was plugged in) comes
// before the first frame's first byte: nothing was lost, and the frame goes once.
TEST_F(SerioRestart, SelfTestCodeBeforeTheFirstFrameLosesNothing) {
  kernel_->SetKeyboard();
  ControllerPort& port = Open();
  kernel_->Send({kSelfTestPassed});
  ByteLink link(port);
  keyboard::Session session(link);
  const Bytes packet = MakeSettingPacket(kSettingBuzzer, 1);
  {
    keyboard::Unit unit(session);
    ASSERT_TRUE(unit.open());
    unit.Send(packet);
    EXPECT_TRUE(unit.verdict().ok());
  }
  EXPECT_EQ(received(), packet);
}

}  // namespace
}  // namespace tq780
