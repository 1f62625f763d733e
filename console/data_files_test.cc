#include "keyboard/data_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/layout_screen.h"
#include "console/msr_configuration.h"
#include "console/startup.h"
#include "console/test_console.h"

namespace tq780::console {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

TEST(DataFoldersTest, WorkingFolderThenUserDataThenInstalled) {
  const struct {
    const char* xdg;
    const char* home;
    const char* installed;
    Folders want;
  } cases[] = {
      {"/x", "/h", "/usr/share/tq780", {".", "/x/tq780", "/usr/share/tq780"}},
      {nullptr, "/h", "/i", {".", "/h/.local/share/tq780", "/i"}},
      {"", "/h", "/i", {".", "/h/.local/share/tq780", "/i"}},
      {"relative", "/h", "", {".", "/h/.local/share/tq780"}},  // not absolute: ignored
      {nullptr, nullptr, "/i", {".", "/i"}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(keyboard::DataFoldersFor(k.xdg, k.home, k.installed), k.want)
        << (k.xdg ? k.xdg : "(unset)") << " " << (k.home ? k.home : "(unset)");
  }
}

class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tq780-data-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    for (const char* d : {"work", "user", "installed"}) fs::create_directory(root_ / d);
    folders_ = {Dir("work"), Dir("user"), Dir("installed")};
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Dir(const char* d) const { return (root_ / d).string(); }
  void Put(const char* dir, const char* name, const std::string& text = "x") {
    std::ofstream(root_ / dir / name) << text;
  }

  fs::path root_;
  Folders folders_;
};

TEST_F(DataFilesTest, FirstFolderThatHasTheNameWins) {
  Put("user", "A");
  Put("installed", "A");
  Put("installed", "B");
  Put("work", "C");
  Put("installed", "C");
  fs::create_directory(root_ / "work" / "D");  // reported where it stands, not skipped
  Put("installed", "D");
  EXPECT_EQ(keyboard::FindDataFile(folders_, "A"), Dir("user") + "/A");
  EXPECT_EQ(keyboard::FindDataFile(folders_, "B"), Dir("installed") + "/B");
  EXPECT_EQ(keyboard::FindDataFile(folders_, "C"), Dir("work") + "/C");
  EXPECT_EQ(keyboard::FindDataFile(folders_, "D"), Dir("work") + "/D");
  EXPECT_EQ(keyboard::FindDataFile(folders_, "E"),
            Dir("work") + "/E");  // nowhere: the working folder's
  EXPECT_EQ(keyboard::FindDataFile({"."}, "E"), "E");
}

// A console whose working folder is empty runs on the installed files: start-up, the COD
// files and the layout form are all found there.
TEST_F(DataFilesTest, ConsoleRunsOnInstalledDataAlone) {
  for (const auto& f : fs::directory_iterator(TQ780_DATA_DIR)) {
    fs::copy_file(f.path(), root_ / "installed" / f.path().filename());
  }
  Put("user", "TQ780-US.COD", "1,2,3\n");
  TestConsole t;
  t.c.dataFolders = folders_;
  const StartupResult r = StartUp(t.c, t.screens);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(t.screens.keystrokes.tables.make[0x1C][1], 0x1C);  // the A key's row
  EXPECT_TRUE(DrawLayoutScreen(t.c));
  std::string status;
  KeyboardType us;
  // The user's own COD file comes before the installed one, and is refused as it is short.
  EXPECT_FALSE(LoadUsCharacterTable(t.c, &us, &status));
  fs::remove(root_ / "user" / "TQ780-US.COD");
  EXPECT_TRUE(LoadUsCharacterTable(t.c, &us, &status)) << status;
}

// A file found nowhere names every folder; one found but unusable names the folder it is in.
TEST_F(DataFilesTest, FailuresNameTheFolders) {
  TestConsole t;
  t.c.dataFolders = folders_;
  const StartupResult r = StartUp(t.c, t.screens);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "cannot open MAKE.DAT: it is not in " + Dir("work") + ", " + Dir("user") +
                           " or " + Dir("installed"));
  EXPECT_EQ(keyboard::DescribeDataFolders({".", "/u"}), "the working folder or /u");

  fs::create_symlink("MAKE.DAT", root_ / "user" / "MAKE.DAT");  // a loop: cannot be opened
  TestConsole again;
  again.c.dataFolders = folders_;
  EXPECT_EQ(StartUp(again.c, again.screens).message,
            "cannot open MAKE.DAT in " + Dir("user") + ": " + std::strerror(ELOOP));
}

}  // namespace
}  // namespace tq780::console
