/*
 * Builds a throwaway install tree and checks which guide path is chosen for executables inside and
 * outside it.
 */
#include "device/guides.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tq780 {
namespace {

TEST(Guides, AnInstalledProgramNamesTheInstalledGuideAndABuildTreeTheSourceFolder) {
  // The process id keeps concurrent runs out of each other's tree.
  const std::filesystem::path prefix =
      std::filesystem::path(::testing::TempDir()) / ("guides_" + std::to_string(::getpid()));
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(prefix / "share/doc/tq780/docs");
  std::ofstream(prefix / "share/doc/tq780/docs/real-keyboard.md") << "guide\n";
  const std::string exe = (prefix / "bin/tq780").string();
  EXPECT_EQ(GuidePathFor(exe, "real-keyboard.md"),
            (prefix / "share/doc/tq780/docs/real-keyboard.md").string());
  EXPECT_EQ(GuidePathFor(exe, "install.md"), "docs/install.md");  // not installed
  // The executable need not exist: its path only locates the candidate guide, and a missing guide
  // selects the docs/ path.
  EXPECT_EQ(GuidePathFor("/nowhere/build/bin/tq780", "real-keyboard.md"), "docs/real-keyboard.md");
  std::filesystem::remove_all(prefix);
}

}  // namespace
}  // namespace tq780
