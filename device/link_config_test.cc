/*
 * Runs the link lookup against configuration folders of the test's own, reached through
 * XDG_CONFIG_HOME and TQ780_ETC, so the real files of the machine play no part. User and System
 * write a file, and Resolve looks the link up and expects no error. The tests cover the order of
 * the sources, the fallback to the home folder, and the exact start of each message about a bad
 * file. The last check goes on through OpenLinkFromEnv to see that a file's name reaches the
 * link's own error.
 */
#include "device/link_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/link_select.h"

namespace tq780 {
namespace {

namespace fs = std::filesystem;

// A user's and a system's configuration folder of their own, and no TQ780_LINK.
class LinkConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder;
    // remove_all clears what an earlier run with the same id left.
    root_ = fs::path(::testing::TempDir()) / ("link_config_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "user/tq780");
    fs::create_directories(root_ / "etc/tq780");
    setenv("XDG_CONFIG_HOME", (root_ / "user").c_str(), 1);
    setenv("TQ780_ETC", (root_ / "etc").c_str(), 1);
    unsetenv("TQ780_LINK");
  }
  void TearDown() override {
    // The environment belongs to the whole process and would otherwise reach the next test.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("TQ780_ETC");
    unsetenv("TQ780_LINK");
    fs::remove_all(root_);
  }
  std::string User(const std::string& text) { return Write(root_ / "user/tq780/tq780.toml", text); }
  std::string System(const std::string& text) {
    return Write(root_ / "etc/tq780/tq780.toml", text);
  }
  static std::string Write(const fs::path& path, const std::string& text) {
    // Opening truncates, so a second call for the same file replaces its text.
    std::ofstream(path) << text;
    return path.string();
  }
  std::string Resolve(const std::optional<std::string>& override = std::nullopt) {
    std::string error;
    const std::string value = ResolveLinkValue(override, &error);
    EXPECT_EQ(error, "");
    return value;
  }
  fs::path root_;
};

// Weaker sources stay in place while stronger ones are added, so each step shows one overruling
// the others.
TEST_F(LinkConfig, EachSourceGivesWayToTheOneBeforeIt) {
  EXPECT_EQ(Resolve(), "sim");
  System("link = \"serio:serio2\"\n");
  EXPECT_EQ(Resolve(), "serio:serio2");
  User("# the shop's keyboard\n");  // a user file without a link changes nothing
  EXPECT_EQ(Resolve(), "serio:serio2");
  User("link = \"serio:serio1\"\n");
  EXPECT_EQ(Resolve(), "serio:serio1");
  setenv("TQ780_LINK", "sim", 1);
  EXPECT_EQ(Resolve(), "sim");
  EXPECT_EQ(Resolve("serio:serio0"), "serio:serio0");
}

TEST_F(LinkConfig, UserFileFallsBackToTheHomeFolder) {
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", root_.c_str(), 1);
  EXPECT_EQ(UserConfigPath(), (root_ / ".config/tq780/tq780.toml").string());
  // A HOME that was unset comes back as empty, which UserConfigPath treats alike.
  setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(SystemConfigPath(), (root_ / "etc/tq780/tq780.toml").string());
}

TEST_F(LinkConfig, AFileThatIsNotGoodNamesItselfAndTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c :
       {Case{"# link\nlink = \"serio:serio0\nx = 1\n", ":2:"}, Case{"# a\n\nlink = 5\n", ":3:"},
        Case{"link = \"\"\n", ":1:"}, Case{"link = \"sim\"\nlink = \"sim\"\n", ":2:"}}) {
    SCOPED_TRACE(c.text);
    // Broken at the system's level, it still stops the program: the user would otherwise
    // get a link nobody chose.
    const std::string path = System(c.text);
    std::string error;
    EXPECT_EQ(ResolveLinkValue(std::nullopt, &error), "");
    // rfind from position 0 matches only at the start, so the message must begin with path and
    // line.
    EXPECT_EQ(error.rfind(path + c.line, 0), 0u) << error;
  }
  // An entry the file cannot hold is named, so that a misspelt link never goes unnoticed.
  struct Unknown {
    const char* text;
    const char* said;
  };
  for (const Unknown& c :
       {Unknown{"# shop\nLink = \"serio:serio0\"\n", ":2: unknown key \"Link\""},
        Unknown{"[keyboard]\nlink = \"serio:serio0\"\n", ":1: unknown table [keyboard]"},
        Unknown{"link = \"sim\"\n\n[[port]]\nname = 1\n", ":3: unknown table [port]"},
        Unknown{"zz = 1\nlink = \"sim\"\naa = 2\n", ":1: unknown key \"zz\""}}) {
    SCOPED_TRACE(c.text);
    // The broken system file of the loop above is still there; the user's file is read first, so
    // its error is the one returned.
    const std::string path = User(c.text);
    std::string error;
    EXPECT_EQ(ResolveLinkValue(std::nullopt, &error), "");
    EXPECT_EQ(error.rfind(path + c.said, 0), 0u) << error;
  }

  // A value no link answers to is refused with the file that set it.
  const std::string path = User("link = \"parallel\"\n");
  // ResolveLink accepts this non-empty text; it is OpenLink that refuses it, with the origin in
  // its message.
  const LinkChoice link = OpenLinkFromEnv();
  EXPECT_FALSE(link.link);
  EXPECT_NE(link.error.find(path), std::string::npos) << link.error;
  EXPECT_NE(link.error.find("parallel"), std::string::npos) << link.error;
}

}  // namespace
}  // namespace tq780
