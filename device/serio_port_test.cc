// The raw serio backend against a fake kernel (device/fake_serio_kernel.h). The keyboard
// answers inside the port's wait, so no answer races a timeout.
#include "device/serio_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/fake_serio_kernel.h"
#include "device/sim_controller.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

namespace fs = std::filesystem;

class FakeKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_ = std::make_unique<FakeSerioKernel>(
        fs::path(::testing::TempDir()) /
        ("serio_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(kernel_->ok());
    paths_ = kernel_->paths();
  }
  void TearDown() override { kernel_.reset(); }

  // A port whose waits let the fake keyboard answer.
  std::unique_ptr<SerioPort> Port() {
    return std::make_unique<SerioPort>("serio0", paths_, SerioPort::kStatusReadCost, kernel_.get());
  }

  std::unique_ptr<FakeSerioKernel> kernel_;
  SerioPaths paths_;
};

TEST_F(FakeKernel, SettingGoesThroughByteForByteWhileThePortIsBorrowed) {
  kernel_->SetKeyboard();
  auto port = Port();
  Screen screen;
  ByteLink link(*port, screen);
  const Bytes packet = MakeSettingPacket(kSettingBuzzer, 1);
  {
    PortSession session(*port);
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(kernel_->DriverControl(), "serio_raw");
    link.WriteControllerCommand(0xD1);  // nothing reaches the controller: no resend follows
    for (std::uint8_t b : packet) link.SendWithStatus(b);
  }
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(link.linkFail, 0);
  EXPECT_EQ(screen.Text(25, 60, 21), "STATUS:Linking       ");
  EXPECT_EQ(kernel_->received(), packet);
  EXPECT_EQ(kernel_->keyboard().memory().settings.at(kSettingBuzzer), 1);
}

TEST_F(FakeKernel, SilentKeyboardFailsAndThePortIsGivenBack) {
  kernel_->SetKeyboard("absent");
  auto port = Port();
  Screen screen;
  ByteLink link(*port, screen);
  {
    PortSession session(*port);
    ASSERT_TRUE(session.ok()) << session.error();
    link.SendWithStatus(0xF1);
  }
  EXPECT_EQ(link.linkFail, 1);
  EXPECT_EQ(screen.Text(25, 67, 13), "No Responce  ");
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");
  EXPECT_EQ(kernel_->received(), Bytes(7, 0xF1));
}

TEST_F(FakeKernel, BytesBetweenExchangesAreNotTakenForAReply) {
  kernel_->SetKeyboard();
  auto port = Port();
  PortSession session(*port);
  ASSERT_TRUE(session.ok());
  // The reset's AA comes right behind its FA, and a keystroke comes in before the next byte.
  EXPECT_EQ(ExchangeRaw(*port, 0xFF), std::optional<std::uint8_t>(0xFA));
  kernel_->Send({0x1C});
  EXPECT_EQ(ExchangeRaw(*port, 0xF4), std::optional<std::uint8_t>(0xFA));
  EXPECT_EQ(ExchangeRaw(*port, 0xF4), std::optional<std::uint8_t>(0xFA));
}

TEST_F(FakeKernel, AReplyThatComesAtOnceIsNotTakenForAStaleByte) {
  kernel_->SetKeyboard();
  SerioPort port("serio0", paths_);  // the real wait
  PortSession session(port);
  ASSERT_TRUE(session.ok());
  port.HoldInterrupts();
  port.WriteData(0xF4);
  kernel_->Readable(-1, {});  // the keyboard answers before the link looks at the status
  EXPECT_TRUE(port.WaitStatus(kStatusOutputFull, 0, kReadyWait));
  EXPECT_TRUE(port.WaitStatus(kStatusOutputFull, kStatusOutputFull, kReplyWait));
  EXPECT_EQ(port.ReadData(), 0xFA);
  port.ReleaseInterrupts();
  // Without an answer the real wait runs out and says so.
  kernel_->SetKeyboard("absent");
  port.HoldInterrupts();
  port.WriteData(0xF4);
  kernel_->Readable(-1, {});
  EXPECT_FALSE(port.WaitStatus(kStatusOutputFull, kStatusOutputFull, 1000));
  port.ReleaseInterrupts();
}

// The byte link's edge cases give the same lines on both links: what the keyboard received
// and answered, the flag, and every verdict shown. The serio link has no controller of its
// own, so the byte after D1 goes straight to the keyboard there.
TEST_F(FakeKernel, EdgeCasesGiveTheSameLinesOnBothLinks) {
  struct Case {
    const char* what;
    const char* faults;
    Bytes bytes;
    bool trace;  // SendWithTrace instead of SendWithStatus
    const char* lines;
    int flag;
    std::vector<std::string> shown;
  };
  const std::string link = "STATUS:Linking       ", resend = "STATUS:Resend        ",
                    none = "STATUS:No Responce   ";
  const std::vector<std::string> sixResends(6, resend);
  auto then = [](std::vector<std::string> v, const std::string& last) {
    v.push_back(last);
    return v;
  };
  const Case cases[] = {
      {"acknowledged at once", "", {0xF1}, false, "tx F1\nrx FA\n", 0, {link}},
      {"never answered",
       "absent",
       {0xF1},
       false,
       "tx F1\ntx F1\ntx F1\ntx F1\ntx F1\ntx F1\ntx F1\n",
       1,
       then(sixResends, none)},
      {"refused twice, then accepted",
       "fe@1-2",
       {0xF1},
       false,
       "tx F1\nrx FE\ntx F1\nrx FE\ntx F1\nrx FA\n",
       0,
       {resend, resend, link}},
      {"the value FA without a reply is not accepted",
       "absent",
       {0xFA},
       false,
       "tx FA\ntx FA\ntx FA\ntx FA\ntx FA\ntx FA\ntx FA\n",
       1,
       then(sixResends, none)},
      {"a reset, then a packet",
       "",
       {0xFF, 0xF1, 0x01, 0x02, 0x00, 0xF4},
       false,
       "tx FF\nrx FA\nrx AA\ntx F1\nrx FA\ntx 01\nrx FA\ntx 02\nrx FA\ntx 00\nrx FA\ntx F4\nrx "
       "FA\n",
       0,
       std::vector<std::string>(6, link)},
      {"trace sender", "", {0xF1, 0x00}, true, "tx F1\nrx FA\ntx 00\nrx FA\n", 0, {}},
      {"trace sender, never answered",
       "absent",
       {0x80},
       true,
       "tx 80\ntx 80\ntx 80\ntx 80\ntx 80\ntx 80\ntx 80\n",
       1,
       {}},
  };
  const std::string tracePath =
      ::testing::TempDir() + "serio_edge_" + std::to_string(::getpid()) + ".txt";
  for (const Case& c : cases) {
    for (const bool serio : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (serio ? ", serio" : ", simulated"));
      Screen screen;
      std::vector<std::string> shown;
      screen.SetPresenter([&] {
        if (!c.trace) shown.push_back(screen.Text(25, 60, 21));
      });
      std::string error;
      const auto faults = sim::ParseFaults(c.faults, &error);
      ASSERT_TRUE(faults) << error;
      std::string lines;
      int flag = -1;
      if (serio) {
        kernel_->SetKeyboard(c.faults);
        auto port = Port();
        ByteLink l(*port, screen);
        PortSession session(*port);
        ASSERT_TRUE(session.ok()) << session.error();
        const std::string before = kernel_->trace();
        for (std::uint8_t b : c.bytes) c.trace ? l.SendWithTrace(b) : l.SendWithStatus(b);
        lines = kernel_->trace().substr(before.size());
        flag = l.linkFail;
      } else {
        std::remove(tracePath.c_str());
        sim::SimController port(
            std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", *faults), tracePath);
        ByteLink l(port, screen);
        for (std::uint8_t b : c.bytes) c.trace ? l.SendWithTrace(b) : l.SendWithStatus(b);
        std::ifstream in(tracePath);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        flag = l.linkFail;
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(flag, c.flag);
      EXPECT_EQ(shown, c.shown);
      if (c.trace) {
        EXPECT_EQ(screen.Text(24, 50, 7), c.bytes.size() > 1 ? "OUT :01" : "OUT :80");
      }
    }
  }
  std::remove(tracePath.c_str());
}

TEST_F(FakeKernel, ClearErrorsNameTheDeviceAndWhatToDo) {
  std::string error;
  EXPECT_FALSE(SerioPort("serio7", paths_).Open(&error));
  EXPECT_NE(error.find("no such port"), std::string::npos) << error;
  EXPECT_NE(error.find("serio7"), std::string::npos) << error;

  const fs::path root = kernel_->root();
  fs::remove(root / "dev/serio_raw0");
  EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
  EXPECT_NE(error.find("serio_raw"), std::string::npos) << error;
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");  // given back after the failure

  fs::remove_all(root / "sys/bus/serio/drivers/serio_raw");
  EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
  EXPECT_NE(error.find("modprobe serio_raw"), std::string::npos) << error;

  if (geteuid() != 0) {  // root may write anything: the check means nothing there
    fs::create_directories(root / "sys/bus/serio/drivers/serio_raw");
    fs::permissions(root / "sys/bus/serio/devices/serio0/drvctl", fs::perms::owner_read);
    EXPECT_FALSE(SerioPort("serio0", paths_).Open(&error));
    EXPECT_NE(error.find("permission denied"), std::string::npos) << error;
  }
}

TEST_F(FakeKernel, TerminatedMidTransferGivesThePortBack) {
  // No keyboard answers, so the child is in the middle of its retries when it is stopped.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SerioPort port("serio0", paths_);
    Screen screen;
    ByteLink link(port, screen);
    PortSession session(port);
    (void)!write(ready[1], "x", 1);  // the port is borrowed
    for (;;) link.SendWithStatus(0xF1);
  }
  close(ready[1]);
  char x;
  ASSERT_EQ(read(ready[0], &x, 1), 1);
  close(ready[0]);
  ASSERT_EQ(kernel_->DriverControl(), "serio_raw");
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(kernel_->DriverControl(), "serio_rawatkbd");
}

}  // namespace
}  // namespace tq780
