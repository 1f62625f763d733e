#include "device/link_select.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "device/sim_controller.h"
#include "protocol/byte_link.h"

namespace tq780 {
namespace {

class LinkSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = ::testing::TempDir() + "link_select_state_" + std::to_string(::getpid()) + ".json";
    std::remove(state_.c_str());
    setenv("TQ780_SIM_STATE", state_.c_str(), 1);
    unsetenv("TQ780_LINK");
    unsetenv("TQ780_SIM_FAULTS");
    unsetenv("TQ780_SIM_TRACE");
    unsetenv("TQ780_TRACE");
    // No configuration file of the machine's chooses the link here.
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    setenv("TQ780_ETC", "/nonexistent", 1);
  }
  void TearDown() override {
    unsetenv("TQ780_SIM_STATE");
    unsetenv("TQ780_LINK");
    unsetenv("TQ780_SIM_FAULTS");
    std::remove(state_.c_str());
  }
  std::string state_;
};

TEST_F(LinkSelectTest, SimulatedKeyboardIsTheDefaultAndKeepsItsMemory) {
  for (const char* link : {static_cast<const char*>(nullptr), "sim"}) {
    if (link) setenv("TQ780_LINK", link, 1);
    LinkChoice choice = OpenLinkFromEnv();
    ASSERT_TRUE(choice.port) << choice.error;
    ASSERT_NE(choice.sim, nullptr);
  }
  {
    LinkChoice choice = OpenLinkFromEnv();
    ASSERT_TRUE(choice.port);
    EXPECT_EQ(ExchangeRaw(*choice.port, 0xFF), std::optional<std::uint8_t>(0xFA));
  }
  LinkChoice again = OpenLinkFromEnv();  // a later program finds what the keyboard accepted
  ASSERT_TRUE(again.sim);
  EXPECT_EQ(again.sim->keyboard().memory().resets, 1);
}

TEST_F(LinkSelectTest, ErrorsNameWhatIsWrong) {
  setenv("TQ780_LINK", "parallel", 1);
  LinkChoice unknown = OpenLinkFromEnv();
  EXPECT_FALSE(unknown.port);
  EXPECT_NE(unknown.error.find("accepted values: sim"), std::string::npos) << unknown.error;

  unsetenv("TQ780_LINK");
  setenv("TQ780_SIM_FAULTS", "fe@", 1);
  LinkChoice faults = OpenLinkFromEnv();
  EXPECT_FALSE(faults.port);
  EXPECT_NE(faults.error.find("TQ780_SIM_FAULTS"), std::string::npos) << faults.error;

  unsetenv("TQ780_SIM_FAULTS");
  { std::ofstream(state_) << "{\"keys\": 5}"; }
  LinkChoice refused = OpenLinkFromEnv();
  EXPECT_FALSE(refused.port);
  EXPECT_NE(refused.error.find(state_), std::string::npos) << refused.error;
  std::ifstream kept(state_);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"keys\": 5}");  // never overwritten
}

// A state file that could never be written would lose every frame the keyboard accepts.
TEST_F(LinkSelectTest, StateInAFolderThatCannotBeWrittenIsRefused) {
  const std::string missing = ::testing::TempDir() + "link_select_no_such_folder_" +
                              std::to_string(::getpid()) + "/state.json";
  setenv("TQ780_SIM_STATE", missing.c_str(), 1);
  LinkChoice choice = OpenLinkFromEnv();
  EXPECT_FALSE(choice.port);
  EXPECT_NE(choice.error.find(missing), std::string::npos) << choice.error;
  EXPECT_NE(choice.error.find("TQ780_SIM_STATE"), std::string::npos) << choice.error;
}

TEST_F(LinkSelectTest, EmptyStateMeansMemoryOnly) {
  setenv("TQ780_SIM_STATE", "", 1);
  LinkChoice choice = OpenLinkFromEnv();
  ASSERT_TRUE(choice.port);
  ExchangeRaw(*choice.port, 0xFF);
  LinkChoice again = OpenLinkFromEnv();
  EXPECT_EQ(again.sim->keyboard().memory().resets, 0);
}

// TQ780_TRACE is the name for every link; TQ780_SIM_TRACE, the older one, counts only alone.
TEST_F(LinkSelectTest, TraceGoesToTheFileEitherNameGives) {
  const std::string newer = ::testing::TempDir() + "link_trace_new_" + std::to_string(::getpid());
  const std::string older = ::testing::TempDir() + "link_trace_old_" + std::to_string(::getpid());
  auto lines = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct Case {
    bool setNew, setOld;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    std::remove(newer.c_str());
    std::remove(older.c_str());
    if (c.setNew) setenv("TQ780_TRACE", newer.c_str(), 1);
    if (c.setOld) setenv("TQ780_SIM_TRACE", older.c_str(), 1);
    {
      LinkChoice choice = OpenLinkFromEnv();
      ASSERT_TRUE(choice.port) << choice.error;
      ExchangeRaw(*choice.port, 0xF4);
    }
    EXPECT_EQ(lines(c.setNew ? newer : older), "tx F4\nrx FA\n");
    EXPECT_EQ(lines(c.setNew ? older : newer), "");
    unsetenv("TQ780_TRACE");
    unsetenv("TQ780_SIM_TRACE");
  }
  std::remove(newer.c_str());
  std::remove(older.c_str());
}

}  // namespace
}  // namespace tq780
