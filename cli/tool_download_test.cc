// `tq780 program` of a key table with merged keys sends what the tool's Download sends: the
// same record loaded into the control and downloaded key by key through the control's C
// interface, as the tool's window does it, gives the same trace on the simulated keyboard.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "control/abi_test_host.h"
#include "device/test_support/sim_environment.h"
#include "keyboard/given.h"
#include "keyboard/ledger.h"
#include "layout/files.h"
#include "layout/layout.h"
#include "lnkdrv/lnkdrv.h"

namespace tq780::cli {
namespace {

// Removes a test's folder; what cannot be removed is left.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

using control::testing::HostedControl;
constexpr int kTrue = -1;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ToolDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tq780_tool_download_" + std::to_string(getpid()) + "/";
    ::mkdir(dir_.c_str(), 0755);
  }
  void TearDown() override { RemoveTree(dir_); }

  std::string Trace(const std::string& name) {
    const std::string path = dir_ + name;
    sim_.env.Set("TQ780_SIM_TRACE", path);
    return path;
  }

  // The tool on this record: loading the file sends the buzzer and the speed, then
  // Download with no key selected: mouse port off, each key (a block's other keys emptied
  // first), mouse port on.
  void ToolDownload(const layout::Layout& layout) {
    HostedControl c;
    ASSERT_NE(c.get(), nullptr);
    for (int n = 1; n <= layout::kKeyCount; ++n) {
      c.SetKey(n);
      c.CallI(TQX_DISPID_RESETKEY, {n});
      for (const uint8_t code : layout.key(n).codes) c.CallI(TQX_DISPID_ADDKEYCODE, {code});
    }
    c.Put(TQX_DISPID_BUZZER, tqx_bool(*layout.settings.buzzer));
    c.Put(TQX_DISPID_DELAYTIME, tqx_i2(static_cast<int16_t>(*layout.settings.delay)));
    ASSERT_NE(LNK_Hold(), 0) << LNK_LastError();  // the whole download is one unit
    c.Call(TQX_DISPID_MOUSEENABLE, {tqx_bool(false)});
    const auto ids = layout::KeyIds(layout);
    for (int index = 0; index < layout::kKeyCount; ++index) {
      if (ids[static_cast<size_t>(index)] >= 0 && ids[static_cast<size_t>(index)] != index) {
        c.CallI(TQX_DISPID_RESETKEY, {index + 1});
      }
      if (c.CallI(TQX_DISPID_PROGRAM, {index + 1}) != kTrue) break;
    }
    c.Call(TQX_DISPID_MOUSEENABLE, {tqx_bool(true)});
    LNK_Unhold();
  }

  int Cli(const std::string& args) {
    return WEXITSTATUS(std::system((std::string(TQ780_CLI) + " --quiet " + args).c_str()));
  }

  // Memory only: each run starts from a new keyboard.
  test::SimEnvironment sim_{"tool_download", test::SimEnvironment::State::kMemoryOnly};
  std::string dir_;
};

TEST_F(ToolDownloadTest, MergedKeysGoAsTheToolSendsThem) {
  layout::Layout layout;
  // Every key holds codes of its own, so a key that should go out empty shows.
  for (int n = 1; n <= layout::kKeyCount; ++n) {
    layout.key(n).codes = {static_cast<uint8_t>(n), 0xF0, static_cast<uint8_t>(n)};
  }
  layout.key(1).block = layout::Block::k1x2;   // keys 1, 2; master 1
  layout.key(10).block = layout::Block::k2x1;  // keys 10, 17; master 17
  layout.key(30).block = layout::Block::k2x2;  // keys 30, 31, 37, 38; master 37
  layout.key(84).codes.assign(64, 0x1C);       // a full key: the end marker at index 64
  layout.settings.buzzer = false;
  layout.settings.delay = 20;
  const std::string bin = dir_ + "merged.bin";
  ASSERT_TRUE(layout::WriteLayoutFile(bin, layout).ok());

  const std::string tool = Trace("tool.txt");
  ToolDownload(layout);
  const std::string cli = Trace("cli.txt");
  ASSERT_EQ(Cli("program " + bin), 0);

  const std::string expected = ReadAll(tool);
  EXPECT_NE(expected.find("cc A7"), std::string::npos);
  EXPECT_EQ(ReadAll(cli), expected);

  // Each Program went into the ledger with the key as the control sent it (a block's other
  // keys emptied), and tq780's download after them.
  const keyboard::LedgerRead read = keyboard::Ledger(keyboard::Ledger::DefaultFolder()).Read();
  ASSERT_EQ(read.entries.size(), 85u);
  for (int n = 1; n <= layout::kKeyCount; ++n) {
    const keyboard::LedgerEntry& e = read.entries[static_cast<size_t>(n - 1)];
    EXPECT_EQ(e.keys, std::vector<int>{n});
    EXPECT_EQ((e.link + " " + e.verdict), "sim ok");
  }
  EXPECT_EQ(read.entries[1].sha256, keyboard::Sha256Hex(keyboard::GivenText({}, {{2, {}}})));
  EXPECT_EQ(read.entries[16].sha256,
            keyboard::Sha256Hex(keyboard::GivenText({}, {{17, {17, 0xF0, 17}}})));
  EXPECT_EQ(read.entries[84].program, "tq780");
}

// Under faults the two retry rules differ by design: the tool restarts a refused transfer
// (16 refusals in a row end it), tq780 resends the byte (seven tries). Both stop at the
// same key with the mouse port back on, and send the same bytes before it.
TEST_F(ToolDownloadTest, ARefusedKeyStopsWhereTheToolStops) {
  layout::Layout layout;
  for (int n = 1; n <= layout::kKeyCount; ++n) layout.key(n).codes = {0x1C};
  layout.key(5).codes.assign(10, 0x1C);  // 55 bytes; every other transfer is 10 or fewer
  layout.settings.buzzer = true;
  layout.settings.delay = 0;
  const std::string bin = dir_ + "plain.bin";
  ASSERT_TRUE(layout::WriteLayoutFile(bin, layout).ok());
  // The tool's faults count within one connection, and its keys are one: keys 1..4 are 10
  // bytes each, so byte 41 is the first of key 5. tq780 counts over the whole command, the
  // two 5-byte settings first.
  sim_.SetFaults("fe@41-1000");
  const std::string tool = Trace("tool.txt");
  ToolDownload(layout);
  sim_.SetFaults("fe@51-1000");
  const std::string cli = Trace("cli.txt");
  EXPECT_EQ(Cli("program " + bin + " 2>/dev/null"), 1);

  const std::string toolTrace = ReadAll(tool), cliTrace = ReadAll(cli);
  const std::string refused = "tx F1\nrx FE\n";
  const std::size_t toolStop = toolTrace.find(refused), cliStop = cliTrace.find(refused);
  ASSERT_NE(cliStop, std::string::npos);
  EXPECT_EQ(cliTrace.substr(0, cliStop), toolTrace.substr(0, toolStop));
  std::string tries;
  for (int i = 0; i < 7; ++i) tries += refused;
  EXPECT_EQ(cliTrace.substr(cliStop), tries + "cc A8\n");  // the mouse port is back
  EXPECT_NE(toolTrace.find("cc A8"), std::string::npos);
  EXPECT_EQ(toolTrace.find("tx 0D"), std::string::npos);  // key 6 (page 0D) never went
  // The control's refused Program is in the ledger as refused, and no key after it.
  const keyboard::LedgerRead read = keyboard::Ledger(keyboard::Ledger::DefaultFolder()).Read();
  ASSERT_EQ(read.entries.size(), 6u);
  EXPECT_EQ(read.entries[4].keys, std::vector<int>{5});
  EXPECT_FALSE(read.entries[4].ok());
  EXPECT_EQ(read.entries[5].program, "tq780");
  EXPECT_FALSE(read.entries[5].ok());
}

TEST_F(ToolDownloadTest, AByteRefusedOnceIsResentByTq780AndRestartsTheToolsKey) {
  layout::Layout layout;
  for (int n = 1; n <= layout::kKeyCount; ++n) layout.key(n).codes = {0x12, 0x1C};
  layout.settings.buzzer = true;
  layout.settings.delay = 63;
  const std::string bin = dir_ + "twice.bin";
  ASSERT_TRUE(layout::WriteLayoutFile(bin, layout).ok());
  const std::string healthy = Trace("healthy.txt");
  ASSERT_EQ(Cli("program " + bin), 0);

  sim_.SetFaults("fe@3");  // the tool: the third byte of each setting and of the keys
  const std::string tool = Trace("tool.txt");
  ToolDownload(layout);
  EXPECT_NE(ReadAll(tool).find("tx F4\nrx FA\ntx F4"), std::string::npos);  // frame ends, restart
  const std::string cli = Trace("cli.txt");  // tq780: the third byte of the command
  EXPECT_EQ(Cli("program " + bin), 0);
  std::string expected = ReadAll(healthy);
  const std::string third = "tx 02\n";  // the buzzer packet's index byte
  expected.insert(expected.find(third), third + "rx FE\n");
  EXPECT_EQ(ReadAll(cli), expected);
}

}  // namespace
}  // namespace tq780::cli
