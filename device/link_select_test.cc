/*
 * Opens links through OpenLinkFromEnv under different environment variables and checks which link
 * comes back, what its error names, and where keyboard state and traces end up. Tests set
 * variables through the fixture, open a link, then send a byte through its port or inspect the
 * error. Opening a second link plays the part of a later program: it shares nothing with the first
 * except the state file.
 */
#include "device/link_select.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "device/sim_controller.h"
#include "device/test_support/sim_environment.h"
#include "protocol/byte_link.h"

namespace tq780 {
namespace {

class LinkSelectTest : public ::testing::Test {
 protected:
  // The simulated keyboard behind a link the table opened.
  static sim::SimKeyboard& Keyboard(Link& link) {
    // The simulated link's port is the controller itself; for any other port type this reference
    // cast throws std::bad_cast.
    return dynamic_cast<sim::SimController&>(link.port()).keyboard();
  }

  test::SimEnvironment sim_{"link_select"};
  // Initialised from sim_, so it must stay declared after it.
  const std::string& state_ = sim_.statePath();
};

TEST_F(LinkSelectTest, SimulatedKeyboardIsTheDefaultAndKeepsItsMemory) {
  // The null pass leaves TQ780_LINK alone; the cast gives both list elements one type.
  for (const char* link : {static_cast<const char*>(nullptr), "sim"}) {
    if (link) sim_.env.Set("TQ780_LINK", link);
    LinkChoice choice = OpenLinkFromEnv();
    ASSERT_TRUE(choice.link) << choice.error;
    EXPECT_EQ(choice.link->name(), "simulated keyboard");
    EXPECT_FALSE(choice.link->real());
    // The terminal's keys are typed on it, through the port the transfers use.
    TypingKeyboard* typing = choice.link->typing();
    ASSERT_NE(typing, nullptr);
    // Casts across to the other base so that both pointers can be compared as one object.
    EXPECT_EQ(dynamic_cast<ControllerPort*>(typing), &choice.link->port());
  }
  {
    LinkChoice choice = OpenLinkFromEnv();
    ASSERT_TRUE(choice.link);
    EXPECT_EQ(ExchangeRaw(choice.link->port(), 0xFF), std::optional<std::uint8_t>(0xFA));
  }
  LinkChoice again = OpenLinkFromEnv();  // a later program finds what the keyboard accepted
  ASSERT_TRUE(again.link);
  // The 0xFF sent above is the keyboard reset command; its count can reach this new controller
  // only through the saved file.
  EXPECT_EQ(Keyboard(*again.link).memory().resets, 1);
}

TEST_F(LinkSelectTest, ErrorsNameWhatIsWrong) {
  sim_.env.Set("TQ780_LINK", "parallel");
  LinkChoice unknown = OpenLinkFromEnv();
  EXPECT_FALSE(unknown.link);
  EXPECT_NE(unknown.error.find("accepted values: sim"), std::string::npos) << unknown.error;

  sim_.env.Unset("TQ780_LINK");
  sim_.SetFaults("fe@");
  LinkChoice faults = OpenLinkFromEnv();
  EXPECT_FALSE(faults.link);
  EXPECT_NE(faults.error.find("TQ780_SIM_FAULTS"), std::string::npos) << faults.error;

  // Faults are parsed before the state is loaded, so a bad value left here would hide the state
  // file's error.
  sim_.env.Unset("TQ780_SIM_FAULTS");
  { std::ofstream(state_) << "{\"keys\": 5}"; }
  LinkChoice refused = OpenLinkFromEnv();
  EXPECT_FALSE(refused.link);
  EXPECT_NE(refused.error.find(state_), std::string::npos) << refused.error;
  std::ifstream kept(state_);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"keys\": 5}");  // never overwritten
}

// A state file that could never be written would lose every frame the keyboard accepts.
TEST_F(LinkSelectTest, StateInAFolderThatCannotBeWrittenIsRefused) {
  const std::string missing = ::testing::TempDir() + "link_select_no_such_folder_" +
                              std::to_string(::getpid()) + "/state.json";
  // Folders are made only for the default path, so this one stays missing and the writability
  // check refuses it.
  sim_.env.Set("TQ780_SIM_STATE", missing);
  LinkChoice choice = OpenLinkFromEnv();
  EXPECT_FALSE(choice.link);
  EXPECT_NE(choice.error.find(missing), std::string::npos) << choice.error;
  EXPECT_NE(choice.error.find("TQ780_SIM_STATE"), std::string::npos) << choice.error;
}

// A service or `env -i` has no HOME: the state goes to the account's home, never into a
// stray ./tq780 of the working folder.
TEST_F(LinkSelectTest, StateWithoutHomeIsInTheAccountsHome) {
  sim_.env.Unset("XDG_STATE_HOME");
  sim_.env.Unset("HOME");
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  // A home of "/" becomes empty, giving "/.local/state/..." rather than a double slash.
  const std::string home = account->pw_dir == std::string("/") ? "" : account->pw_dir;
  EXPECT_EQ(DefaultSimStatePath(), home + "/.local/state/tq780/sim-keyboard.json");
  // A variable set to nothing counts as unset, so the account's home is still used.
  sim_.env.Set("HOME", "");
  EXPECT_EQ(DefaultSimStatePath(), home + "/.local/state/tq780/sim-keyboard.json");
  sim_.env.Set("XDG_STATE_HOME", "/var/lib");
  EXPECT_EQ(DefaultSimStatePath(), "/var/lib/tq780/sim-keyboard.json");
}

TEST_F(LinkSelectTest, EmptyStateMeansMemoryOnly) {
  // Unlike an unset variable, an empty one skips the default path and starts from new memory.
  sim_.env.Set("TQ780_SIM_STATE", "");
  LinkChoice choice = OpenLinkFromEnv();
  ASSERT_TRUE(choice.link);
  ExchangeRaw(choice.link->port(), 0xFF);
  LinkChoice again = OpenLinkFromEnv();
  ASSERT_TRUE(again.link);
  // The first link was reset, yet the second counts 0 because nothing was saved.
  EXPECT_EQ(Keyboard(*again.link).memory().resets, 0);
}

// TQ780_TRACE is the name for every link; TQ780_SIM_TRACE, the older one, counts only alone.
TEST_F(LinkSelectTest, TraceGoesToTheFileEitherNameGives) {
  const std::string newer = ::testing::TempDir() + "link_trace_new_" + std::to_string(::getpid());
  const std::string older = ::testing::TempDir() + "link_trace_old_" + std::to_string(::getpid());
  auto lines = [](const std::string& path) {
    std::ifstream in(path);
    // A missing file also reads as "", so the unused trace need not exist.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct Case {
    bool setNew, setOld;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    // Traces are opened for appending, so lines from the previous case would otherwise remain.
    std::remove(newer.c_str());
    std::remove(older.c_str());
    sim_.env.Unset("TQ780_TRACE");
    sim_.env.Unset("TQ780_SIM_TRACE");
    if (c.setNew) sim_.env.Set("TQ780_TRACE", newer);
    if (c.setOld) sim_.env.Set("TQ780_SIM_TRACE", older);
    {
      LinkChoice choice = OpenLinkFromEnv();
      ASSERT_TRUE(choice.link) << choice.error;
      ExchangeRaw(choice.link->port(), 0xF4);
    }
    EXPECT_EQ(lines(c.setNew ? newer : older), "tx F4\nrx FA\n");
    // With both variables set, this checks that the older name's file gets nothing.
    EXPECT_EQ(lines(c.setNew ? older : newer), "");
  }
  std::remove(newer.c_str());
  std::remove(older.c_str());
}

}  // namespace
}  // namespace tq780
