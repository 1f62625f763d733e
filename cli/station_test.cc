// Station mode on a port that sees keyboards plugged in. A stop signal stays caught for the
// rest of a process, so these tests have a program of their own.
#include "cli/station.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/fake_kernel_fixture.h"
#include "device/serio_port.h"
#include "protocol/stop_signals.h"

namespace tq780::cli {
namespace {

class StationTest : public FakeKernel {};

TEST_F(StationTest, WithoutAnOperatorKeyboardsPluggedInAreProgrammedUntilSigterm) {
  SerioPort port("serio0", paths_);
  Context ctx;
  ctx.options.quiet = true;
  std::atomic<int> programmed{0};
  // The keyboard goes on sending its self-test code until the station has seen it, as bytes
  // sent before the port is held go to the system.
  std::thread keyboard([&] {
    while (programmed == 0) {
      kernel_->Send({0xAA});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ::testing::internal::CaptureStdout();
  const int status = RunStation(
      ctx,
      [&] {
        // SIGTERM from the service manager while this keyboard is programmed: it is finished.
        ::raise(SIGTERM);
        EXPECT_EQ(StopSignal(), 0);
        ++programmed;
        return Outcome{};
      },
      "", &port, true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  keyboard.join();
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(programmed, 1);
  EXPECT_EQ(StopSignal(), SIGTERM);
  EXPECT_NE(out.find("  keyboard 1  ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  1 keyboard: 1 programmed, 0 failed\n"), std::string::npos) << out;
  EXPECT_EQ(DriverControl().substr(DriverControl().size() - 5), "atkbd");  // given back
}

TEST_F(StationTest, APortThatCannotBeBorrowedIsALinkErrorNotAnEmptyRun) {
  SerioPort port("serio9", paths_);  // no such port in the tree
  Context ctx;
  ctx.options.quiet = true;
  ctx.options.json = true;
  int programmed = 0;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  for (const bool plugInOnly : {false, true}) {
    EXPECT_EQ(RunStation(
                  ctx,
                  [&] {
                    ++programmed;
                    return Outcome{};
                  },
                  "", &port, plugInOnly),
              kLinkError);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(programmed, 0);
  // The summary says what the exit status says.
  EXPECT_NE(out.find("\"status\":4"), std::string::npos) << out;
  EXPECT_EQ(out.find("\"status\":0"), std::string::npos) << out;
  EXPECT_NE(err.find("cannot borrow the keyboard port"), std::string::npos) << err;
}

}  // namespace
}  // namespace tq780::cli
