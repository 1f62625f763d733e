/*
 * Runs ReadRegularFile on real files, links, a FIFO and a socket, and checks result, reason and
 * text. Each test works in a fresh temporary folder that SetUp makes and TearDown removes with its
 * contents. The reasons are compared word for word, including the system's own error texts.
 */
#include "protocol/input_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tq780 {
namespace {

class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array, not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char name[] = "/tmp/input_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  // Links are removed as links; their targets, /dev/zero among them, are left alone.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
};

TEST_F(InputFileTest, ARegularFileWithinItsLimitIsReadWhole) {
  const std::string path = Write("a.toml", std::string(10000, 'x') + "end");
  // The limit equals the size, which is still allowed, and 10003 bytes need more than one
  // 8192-byte read.
  const FileRead r = ReadRegularFile(path, 10003);
  EXPECT_EQ(r.result, FileRead::kOk);
  EXPECT_EQ(r.text.size(), 10003u);
  EXPECT_EQ(r.text.substr(10000), "end");
  // Through a link it is the same file.
  const std::string link = dir_ + "/link.toml";
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  EXPECT_EQ(ReadRegularFile(link, 10003).text, r.text);
  // Zero bytes do not exceed a limit of zero.
  EXPECT_EQ(ReadRegularFile(Write("empty", ""), 0).result, FileRead::kOk);
}

TEST_F(InputFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  // A FIFO without a writer would hold an ordinary open for ever; /dev/zero would never end.
  const std::string fifo = dir_ + "/layout.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string zero = dir_ + "/zero.bin";
  // The check follows the link, so the reason names the device behind it.
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  const std::string socket_path = dir_ + "/sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy adds no terminator; the zeroed struct supplies it in the byte left over.
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {fifo, "not a regular file (a FIFO)"},
      {zero, "not a regular file (a character device)"},
      {dir_, "not a regular file (a folder)"},
      {socket_path, "not a regular file (a socket)"},
  };
  for (const auto& c : cases) {
    const FileRead r = ReadRegularFile(c.path, kLayoutFileLimit);
    EXPECT_EQ(r.result, FileRead::kNotRegular) << c.path;
    EXPECT_EQ(r.reason, c.reason) << c.path;
    EXPECT_TRUE(r.text.empty());
  }
  ::close(sock);
}

TEST_F(InputFileTest, AFileLargerThanItsKindCanBeIsRefusedUnread) {
  // One byte over the limit is enough.
  const std::string path = Write("big.toml", std::string(2049, 'x'));
  const FileRead r = ReadRegularFile(path, 2048);
  EXPECT_EQ(r.result, FileRead::kTooLarge);
  EXPECT_EQ(r.reason, "larger than 2 KiB");
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(TooLargeReason(kLayoutFileLimit), "larger than 4 MiB");
  EXPECT_EQ(TooLargeReason(100), "larger than 100 bytes");
}

TEST_F(InputFileTest, MissingAndUnreadableFilesSayWhy) {
  const FileRead missing = ReadRegularFile(dir_ + "/none.KEY");
  EXPECT_EQ(missing.result, FileRead::kMissing);
  EXPECT_EQ(missing.reason, "No such file or directory");
  // A plain file used as a folder gives ENOTDIR, which must not pass for a missing file.
  const FileRead inside = ReadRegularFile(Write("plain", "x") + "/below");
  EXPECT_EQ(inside.result, FileRead::kFailed);
  EXPECT_EQ(inside.reason, "Not a directory");
}

}  // namespace
}  // namespace tq780
