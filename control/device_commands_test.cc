// The device members through the control's C interface and the real port driver, checked
// in the simulated keyboard's trace and memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/abi_test_host.h"
#include "device/keyboard_lock.h"
#include "device/sim_keyboard.h"
#include "device/test_support/sim_environment.h"

namespace tq780::control {
namespace {

using testing::HostedControl;
using Bytes = std::vector<int>;

constexpr int kTrue = -1;

Bytes Packet(int data, int index, int page) { return {0xF1, data, index, page, 0xF4}; }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class DeviceCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(ctl.get(), nullptr); }

  // The bytes of the trace lines of one kind ("tx", "cc", "rx"), and clears the trace.
  Bytes Take(const std::string& kind) {
    Bytes out;
    for (const std::string& line : sim_.TraceLines()) {
      if (line.compare(0, kind.size() + 1, kind + " ") == 0) {
        out.push_back(std::stoi(line.substr(kind.size() + 1), nullptr, 16));
      }
    }
    sim_.ClearTrace();
    return out;
  }
  sim::Memory Keyboard() { return sim_.Memory(); }
  int Program(int key) { return ctl.CallI(TQX_DISPID_PROGRAM, {key}); }

  tq780::test::SimEnvironment sim_{"control_device"};
  HostedControl ctl;
};

TEST_F(DeviceCommandTest, ProgramZeroSendsAnEndMarkerForEveryEmptyKey) {
  EXPECT_EQ(Program(0), kTrue);
  const Bytes tx = Take("tx");
  ASSERT_EQ(tx.size(), 420u);
  for (int k = 1; k <= 84; ++k) {
    EXPECT_EQ(Bytes(tx.begin() + 5 * (k - 1), tx.begin() + 5 * k), Packet(0xF7, 0, k + 7)) << k;
  }
}

TEST_F(DeviceCommandTest, ProgramOneKeySendsItsCodesAndTheEndMarker) {
  ctl.Fill(5, {0x1C, 0xF0, 0x1C});
  EXPECT_EQ(Program(5), kTrue);
  EXPECT_EQ(Take("tx"), Join({Packet(0x1C, 0, 0x0C), Packet(0xF0, 1, 0x0C), Packet(0x1C, 2, 0x0C),
                              Packet(0xF7, 3, 0x0C)}));
  EXPECT_EQ(Keyboard().keys[5], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));
}

TEST_F(DeviceCommandTest, OnlyTheLowByteOfACellIsSent) {
  ctl.Fill(1, {0x1E0, 0x75});
  EXPECT_EQ(Program(1), kTrue);
  EXPECT_EQ(Take("tx"), Join({Packet(0xE0, 0, 8), Packet(0x75, 1, 8), Packet(0xF7, 2, 8)}));
}

TEST_F(DeviceCommandTest, AFullKeyGetsItsEndMarkerAtIndexSixtyFour) {
  ctl.SetKey(84);
  for (int i = 0; i < 64; ++i) ctl.CallI(TQX_DISPID_ADDKEYCODE, {0x10 + i});
  EXPECT_EQ(Program(84), kTrue);
  const Bytes tx = Take("tx");
  ASSERT_EQ(tx.size(), 325u);
  EXPECT_EQ(Bytes(tx.begin() + 5 * 63, tx.begin() + 5 * 64), Packet(0x10 + 63, 63, 91));
  EXPECT_EQ(Bytes(tx.end() - 5, tx.end()), Packet(0xF7, 64, 91));
  EXPECT_EQ(Keyboard().keys[84].size(), 64u);
}

TEST_F(DeviceCommandTest, ProgramOutsideZeroToEightyFourTouchesNoKeyboard) {
  for (int key : {85, -1}) EXPECT_EQ(Program(key), 0) << key;
  EXPECT_TRUE(Take("tx").empty());
  std::ifstream state(sim_.statePath());
  EXPECT_FALSE(state.good());  // never opened, so never written
}

// The exact sequence of calls is shown against a recording driver; here the simulated
// keyboard shows that the open frame is closed, the transfer starts again from its first
// byte and the keyboard keeps the key.
TEST_F(DeviceCommandTest, ARefusedThirdByteRestartsTheTransfer) {
  ctl.Fill(5, {0x1C, 0xF0, 0x1C});
  sim_.SetFaults("fe@3");
  EXPECT_EQ(Program(5), kTrue);
  const Bytes tx = Take("tx");
  ASSERT_EQ(tx.size(), 30u);
  EXPECT_EQ(Bytes(tx.begin(), tx.begin() + 15),
            Join({{0xF1, 0x1C, 0x00}, Bytes(7, 0xF4), {0xF1, 0x1C, 0x00, 0x0C, 0xF4}}));
  EXPECT_EQ(Keyboard().keys[5], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));
}

// A keyboard that restarts (AA for the F4 of the first packet) has forgotten that packet:
// the transfer starts again from its first byte and the key is kept whole. One that restarts
// at every byte is refused as often as the rule allows and the method fails.
TEST_F(DeviceCommandTest, AKeyboardThatRestartsGetsTheTransferAgain) {
  ctl.Fill(5, {0x1C, 0xF0, 0x1C});
  sim_.SetFaults("reset@5");
  EXPECT_EQ(Program(5), kTrue);
  const Bytes tx = Take("tx");
  EXPECT_EQ(Bytes(tx.begin(), tx.begin() + 17),
            Join({Packet(0x1C, 0, 0x0C), Bytes(7, 0xF4), Packet(0x1C, 0, 0x0C)}));
  EXPECT_EQ(Keyboard().keys[5], (std::vector<std::uint8_t>{0x1C, 0xF0, 0x1C}));

  sim_.SetFaults("reset@1-1000");
  EXPECT_EQ(Program(5), 0);
}

// A checksum frame whose fourth byte is a key's page: refused at any of its bytes, the
// restart never completes what the keyboard holds into a key-code packet, and the key keeps
// its codes.
TEST_F(DeviceCommandTest, ARefusedCodePackNeverChangesAKey) {
  ctl.Fill(13, {0x0E, 0xF0, 0x0E});
  const Bytes frame = {0xF1, 0x33, 0x01, 0x14, 0x48, 0xF4};  // SendCodePack(0x33, 1, 20)
  // Each byte refused once; the fifth refused again when it is sent again, or an end after it.
  for (const char* rules :
       {"fe@1", "fe@2", "fe@3", "fe@4", "fe@5", "fe@6", "fe@5,fe@6", "fe@5,fe@8"}) {
    SCOPED_TRACE(rules);
    sim_.env.Unset("TQ780_SIM_FAULTS");
    ASSERT_EQ(Program(13), kTrue);
    sim_.ClearTrace();
    sim_.SetFaults(rules);
    EXPECT_EQ(ctl.CallI(TQX_DISPID_SENDCODEPACK, {0x33, 0x01, 0x14}), kTrue);
    EXPECT_EQ(Keyboard().keys[13], (std::vector<std::uint8_t>{0x0E, 0xF0, 0x0E}));
    const Bytes tx = Take("tx");
    EXPECT_EQ(Bytes(tx.end() - 6, tx.end()), frame);  // it ends with the whole frame
  }
  // Refused at its fifth byte, the keyboard holds F1 33 01 14, which an F4 would end as the
  // packet of key 13: that byte goes again first, so that the frame it holds is this one.
  sim_.SetFaults("fe@5");
  EXPECT_EQ(ctl.CallI(TQX_DISPID_SENDCODEPACK, {0x33, 0x01, 0x14}), kTrue);
  EXPECT_EQ(Take("tx"), Join({{0xF1, 0x33, 0x01, 0x14, 0x48, 0x48}, Bytes(7, 0xF4), frame}));
}

TEST_F(DeviceCommandTest, SixteenRefusalsInARowFail) {
  sim_.SetFaults("fe@1-1000");
  EXPECT_EQ(Program(0), 0);
  EXPECT_EQ(Take("tx"), Join({{0xF1}, Bytes(15, 0xF4)}));
}

// A code byte FA that gets no answer is not taken for the acknowledge: the transfer starts
// again and, with the keyboard mute on it every time, fails.
TEST_F(DeviceCommandTest, AnUnansweredFaCodeIsRefused) {
  ctl.Fill(5, {0xFA, 0x1C});
  sim_.SetFaults("mute@2-1000");
  EXPECT_EQ(Program(5), 0);
  EXPECT_TRUE(Keyboard().keys[5].empty());
  EXPECT_EQ(ctl.CallI(TQX_DISPID_DIRECTIOCTRL, {0xFA}), 0);
}

TEST_F(DeviceCommandTest, CommandsAndSettingsSendTheirExactBytes) {
  struct Case {
    const char* what;
    int dispid;
    bool put;
    std::vector<tqx_variant> args;
    Bytes bytes;
  };
  const Case cases[] = {
      {"SendCodePack(200, 100, 10)",
       TQX_DISPID_SENDCODEPACK,
       false,
       {tqx_i2(200), tqx_i2(100), tqx_i2(10)},
       {0xF1, 0xC8, 0x64, 0x0A, 0x36, 0xF4}},
      {"SetSpeed(1, 11)", TQX_DISPID_SETSPEED, false, {tqx_i2(1), tqx_i2(11)}, {0xF3, 0x2B}},
      {"SetSpeed(5, 40)", TQX_DISPID_SETSPEED, false, {tqx_i2(5), tqx_i2(40)}, {0xF3, 0x28}},
      {"DirectIOCtrl(0x1FF)", TQX_DISPID_DIRECTIOCTRL, false, {tqx_i2(0x1FF)}, {0xFF}},
      {"DelayTime = 64", TQX_DISPID_DELAYTIME, true, {tqx_i2(64)}, {}},
      {"DelayTime = -1", TQX_DISPID_DELAYTIME, true, {tqx_i2(-1)}, Packet(0xFF, 3, 0)},
      {"DelayTime = 63", TQX_DISPID_DELAYTIME, true, {tqx_i2(63)}, Packet(63, 3, 0)},
      {"Buzzer = true", TQX_DISPID_BUZZER, true, {tqx_bool(1)}, Packet(0, 2, 0)},
      {"Buzzer = false", TQX_DISPID_BUZZER, true, {tqx_bool(0)}, Packet(1, 2, 0)},
      {"MSRCountry = MSR_GR",
       TQX_DISPID_MSRCOUNTRY,
       true,
       {tqx_variant{TQX_VT_I4, 0, MSR_GR}},
       Packet(0x10, 1, 0)},
      {"ScanCodeEnable = true",
       TQX_DISPID_SCANCODEENABLE,
       true,
       {tqx_bool(1)},
       {0xF1, 0x01, 0x07, 0x00, 0x08, 0xF4}},
      {"ScanCodeEnable = false",
       TQX_DISPID_SCANCODEENABLE,
       true,
       {tqx_bool(0)},
       {0xF1, 0x00, 0x07, 0x00, 0x07, 0xF4}},
  };
  for (const Case& c : cases) {
    tqx_variant out{};
    const tqx_result r =
        ctl.v().Invoke(ctl.get(), c.dispid, c.put ? TQX_DISPATCH_PROPERTYPUT : TQX_DISPATCH_METHOD,
                       c.args.data(), static_cast<uint32_t>(c.args.size()), &out, nullptr);
    EXPECT_EQ(r, TQX_S_OK) << c.what;
    if (!c.put) {
      EXPECT_EQ(out.value, kTrue) << c.what;
    }
    EXPECT_EQ(Take("tx"), c.bytes) << c.what;
  }
  // The keyboard kept them.
  const sim::Memory m = Keyboard();
  EXPECT_EQ(m.typematic, 0x28);
  EXPECT_EQ(m.settings.at(1), 0x10);
  EXPECT_EQ(m.settings.at(2), 1);
  EXPECT_EQ(m.settings.at(3), 63);
  EXPECT_EQ(m.settings.at(7), 0);
  // A property write stores its value whether or not it was sent.
  EXPECT_EQ(ctl.Put(TQX_DISPID_DELAYTIME, tqx_i2(64)), TQX_S_OK);
  EXPECT_EQ(ctl.Get(TQX_DISPID_DELAYTIME).value, 64);
}

TEST_F(DeviceCommandTest, ScanCodeEnableTurnsBackWhenNoKeyboardAnswers) {
  EXPECT_EQ(ctl.Put(TQX_DISPID_SCANCODEENABLE, tqx_bool(1)), TQX_S_OK);
  EXPECT_EQ(ctl.Get(TQX_DISPID_SCANCODEENABLE).value, kTrue);
  EXPECT_EQ(Take("rx"), Bytes(6, 0xFA));
  sim_.SetFaults("absent");
  EXPECT_EQ(ctl.Put(TQX_DISPID_SCANCODEENABLE, tqx_bool(1)), TQX_S_OK);
  EXPECT_EQ(ctl.Get(TQX_DISPID_SCANCODEENABLE).value, 0);
  EXPECT_EQ(ctl.Put(TQX_DISPID_SCANCODEENABLE, tqx_bool(0)), TQX_S_OK);
  EXPECT_EQ(ctl.Get(TQX_DISPID_SCANCODEENABLE).value, kTrue);
  EXPECT_TRUE(Take("rx").empty());
}

TEST_F(DeviceCommandTest, MouseEnableWritesTheControllerCommandOnly) {
  for (const bool on : {false, true}) {
    ctl.Call(TQX_DISPID_MOUSEENABLE, {tqx_bool(on)});
    EXPECT_EQ(Keyboard().mousePort, on);
    EXPECT_EQ(Take("cc"), Bytes{on ? 0xA8 : 0xA7});
  }
  ctl.Call(TQX_DISPID_MOUSEENABLE, {tqx_bool(1)});
  EXPECT_TRUE(Take("tx").empty());
}

// A host names the keyboard the control programs from the control alone.
TEST_F(DeviceCommandTest, TheLinkIsNamedAsThePortDriverFindsIt) {
  struct Case {
    const char* link;  // TQ780_LINK; null: none
    const char* name;
    int32_t real;
  };
  for (const Case& c :
       {Case{nullptr, "simulated keyboard", 0}, Case{"serio:serio2", "serio2", 1}}) {
    if (c.link) sim_.env.Set("TQ780_LINK", c.link);
    char text[64] = "";
    int32_t real = -1;
    ASSERT_EQ(TQX_GetLink(text, sizeof text, &real), TQX_S_OK) << text;
    EXPECT_STREQ(text, c.name);
    EXPECT_EQ(real, c.real) << c.name;
    char tight[6];  // "serio2" and its 0 do not fit
    EXPECT_EQ(TQX_GetLink(tight, sizeof tight, nullptr), TQX_E_NOT_SUFFICIENT_BUFFER);
  }
  EXPECT_EQ(TQX_GetLink(nullptr, 64, nullptr), TQX_E_POINTER);
  EXPECT_TRUE(Take("tx").empty());

  // A configuration file that is not good: no name, but the reason.
  const std::string config =
      ::testing::TempDir() + "control_link_config" + std::to_string(getpid());
  std::filesystem::create_directories(config + "/tq780");
  std::ofstream(config + "/tq780/tq780.toml") << "link = \"\"\n";
  sim_.env.Unset("TQ780_LINK");
  sim_.env.Set("XDG_CONFIG_HOME", config);
  char text[512] = "";
  int32_t real = -1;
  EXPECT_EQ(TQX_GetLink(text, sizeof text, &real), TQX_E_FAIL);
  EXPECT_EQ(std::string(text).rfind(config + "/tq780/tq780.toml:1: link must be", 0), 0u) << text;
  EXPECT_EQ(real, -1);
  std::filesystem::remove_all(config);
}

// A host holds the keyboard through the control alone: other programs wait for the whole
// download, the fault attempts count over it, and the last answer tells refusal from silence.
TEST_F(DeviceCommandTest, AHostHoldsTheKeyboardThroughTheControl) {
  using namespace std::chrono_literals;
  const std::string lockPath = StateLockPath(sim_.statePath());
  KeyboardLock other;
  std::string error;
  ctl.Fill(5, {0x1C});
  sim_.SetFaults("fe@3");
  char why[128] = "x";
  ASSERT_EQ(TQX_Hold(why, sizeof why), TQX_S_OK) << why;
  EXPECT_STREQ(why, "");
  EXPECT_EQ(TQX_Hold(why, sizeof why), TQX_E_FAIL);  // holds do not nest
  EXPECT_STREQ(why, "the keyboard is already held");
  char tight[8];  // the reason cut to the room given
  EXPECT_EQ(TQX_Hold(tight, sizeof tight), TQX_E_FAIL);
  EXPECT_STREQ(tight, "the key");
  EXPECT_EQ(TQX_Hold(nullptr, 0), TQX_E_FAIL);
  EXPECT_EQ(Program(5), kTrue);
  EXPECT_FALSE(other.Acquire(lockPath, "the keyboard", &error, 0ms));  // also between members
  EXPECT_EQ(Program(5), kTrue);
  EXPECT_EQ(TQX_LastReply(), 0xFA);
  TQX_Unhold();
  EXPECT_TRUE(other.Acquire(lockPath, "the keyboard", &error, 0ms)) << error;
  // One refusal in the two downloads: the attempts were counted over the whole hold.
  EXPECT_EQ(Take("rx"), Join({Bytes(2, 0xFA), {0xFE}, Bytes(7 + 10 + 10, 0xFA)}));

  // Held by another program: refused with its reason, nothing sent.
  EXPECT_EQ(TQX_Hold(why, sizeof why), TQX_E_FAIL);
  EXPECT_NE(std::string(why).find("in use by"), std::string::npos) << why;
  other.Release();
  EXPECT_TRUE(Take("tx").empty());

  sim_.SetFaults("fe@1-1000");
  EXPECT_EQ(Program(5), 0);
  EXPECT_EQ(TQX_LastReply(), 0xFE);  // a keyboard that refuses
  sim_.SetFaults("absent");
  EXPECT_EQ(Program(5), 0);
  EXPECT_EQ(TQX_LastReply(), -1);  // one that is not there
}

TEST_F(DeviceCommandTest, AnUnreachableLinkFailsEveryCommand) {
  sim_.env.Set("TQ780_LINK", "nowhere");
  ctl.Fill(1, {0x1C});
  EXPECT_EQ(Program(1), 0);
  EXPECT_EQ(Program(0), 0);
  EXPECT_EQ(ctl.CallI(TQX_DISPID_DIRECTIOCTRL, {0xFF}), 0);
  EXPECT_EQ(ctl.CallI(TQX_DISPID_SETSPEED, {1, 1}), 0);
  EXPECT_TRUE(Take("tx").empty());
}

}  // namespace
}  // namespace tq780::control
