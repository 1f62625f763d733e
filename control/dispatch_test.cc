// The key table members called by DISPID as a host calls them, and the dispatch errors.
#include <gtest/gtest.h>

#include "control/abi_test_host.h"

namespace tq780::control {
namespace {

using testing::EventLog;
using testing::HostedControl;

// A true Boolean reaches the host as -1, all bits set, so results are compared with this and not
// with 1.
constexpr int kTrue = -1;

// Each test gets its own control with `log` attached to its events, so no key table or event
// carries over from one test to the next.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs; that is why it checks
    // `point` for null.
    ASSERT_NE(ctl.get(), nullptr);
    cookie = testing::Attach(ctl.get(), log, &point);
  }
  void TearDown() override {
    if (point) {
      // The sink is detached while `log` still exists, and before the reference to the connection
      // point that takes the cookie is given up.
      point->vtbl->Unadvise(point, cookie);
      point->vtbl->Release(point);
    }
  }
  // The values of the logged events in firing order. An event with another DISPID fails the test
  // but does not stop it, and its value is still in the list.
  std::vector<int> Fired() {
    std::vector<int> out;
    for (const auto& e : log.events) {
      EXPECT_EQ(e.dispid, TQX_DISPID_KEYCODEEVENT);
      out.push_back(e.value);
    }
    return out;
  }

  HostedControl ctl;
  EventLog log;
  tqx_object* point = nullptr;
  uint32_t cookie = 0;
};

TEST_F(DispatchTest, ANewControlStartsOnKeyOneWithEverythingEmptyAndOff) {
  const struct {
    int dispid;
    uint16_t vt;
    int value;
  } cases[] = {
      {TQX_DISPID_KEY, TQX_VT_I2, 1},          {TQX_DISPID_DELAYTIME, TQX_VT_I2, 0},
      {TQX_DISPID_BUZZER, TQX_VT_BOOL, 0},     {TQX_DISPID_SCANCODEENABLE, TQX_VT_BOOL, 0},
      {TQX_DISPID_CAPKEYDATA, TQX_VT_BOOL, 0},
  };
  for (const auto& c : cases) {
    tqx_result r;
    const tqx_variant v = ctl.Get(c.dispid, &r);
    EXPECT_EQ(r, TQX_S_OK) << c.dispid;
    EXPECT_EQ(v.vt, c.vt) << c.dispid;
    EXPECT_EQ(v.value, c.value) << c.dispid;
  }
  // Both ends of the key range, 1 and 84, are included.
  for (int key = 1; key <= 84; ++key) EXPECT_TRUE(ctl.Codes(key).empty()) << key;
}

TEST_F(DispatchTest, AddKeyCodeFiresForEveryCallAndStoresOnlyOnAKeyWithRoom) {
  struct Case {
    int key;
    bool stored;
  };
  // 0 and 85 lie just outside the range of keys, 1 and 84 are its ends. With key 85 the call
  // answers 0, fires 0x1C once and leaves the length at 0; with key 84 it answers -1 and the
  // length becomes 1.
  for (const Case c : {Case{0, false}, Case{85, false}, Case{-1, false}, Case{100, false},
                       Case{1, true}, Case{84, true}}) {
    // Without this, Fired would also return the events of the earlier cases.
    log.events.clear();
    ctl.SetKey(c.key);
    EXPECT_EQ(ctl.CallI(TQX_DISPID_ADDKEYCODE, {0x1C}), c.stored ? kTrue : 0) << c.key;
    EXPECT_EQ(Fired(), std::vector<int>{0x1C}) << c.key;
    EXPECT_EQ(ctl.CallI(TQX_DISPID_GETKEYCODELEN), c.stored ? 1 : 0) << c.key;
  }
}

TEST_F(DispatchTest, TheSixtyFifthCodeIsRefusedButStillFired) {
  ctl.SetKey(7);
  // Each code equals its index, so cell 63 holds 63 and a later overwrite of the last cell would
  // show.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(ctl.CallI(TQX_DISPID_ADDKEYCODE, {i}), kTrue);
  EXPECT_EQ(ctl.CallI(TQX_DISPID_ADDKEYCODE, {0x5A}), 0);
  // 64 stored codes and the refused one make 65 events.
  EXPECT_EQ(log.events.size(), 65u);
  EXPECT_EQ(log.events.back().value, 0x5A);
  EXPECT_EQ(ctl.CallI(TQX_DISPID_GETKEYCODELEN), 64);
  // Still 63 and not 0x5A: the refused code did not replace the last one.
  EXPECT_EQ(ctl.CallI(TQX_DISPID_GETKEYCODE, {63}), 63);
}

TEST_F(DispatchTest, CellsKeepAllSixteenBits) {
  // 0x1E0 needs nine bits and would come back as 0xE0 from a byte; 0x7FFF and -32768 are the ends
  // of the signed 16-bit range.
  ctl.Fill(3, {0x1E0, -1, 0x7FFF, -32768});
  EXPECT_EQ(ctl.Codes(3), (std::vector<int>{0x1E0, -1, 0x7FFF, -32768}));
}

TEST_F(DispatchTest, GetKeyCodeOutsideTheStringIsZero) {
  ctl.Fill(2, {0x11, 0x22});
  // With two codes stored, 2 is the first index past the string, 63 the last cell a full key has
  // and 64 the first beyond it. The answer is 0 for all of them, so only the length tells a stored
  // 0 from no code.
  for (int index : {-1, 2, 63, 64, 1000, -32768}) {
    EXPECT_EQ(ctl.CallI(TQX_DISPID_GETKEYCODE, {index}), 0) << index;
  }
  ctl.SetKey(100);  // accepted as it is
  EXPECT_EQ(ctl.Get(TQX_DISPID_KEY).value, 100);
  // A key number outside the table reads as an empty key, not as an error.
  EXPECT_EQ(ctl.CallI(TQX_DISPID_GETKEYCODELEN), 0);
  EXPECT_EQ(ctl.CallI(TQX_DISPID_GETKEYCODE, {0}), 0);
}

TEST_F(DispatchTest, CopyChecksBothKeysAndTakesTheSourceCount) {
  // Key 1 is shorter than key 2, so copying 1 to 2 shows whether the old tail of the target goes
  // away.
  ctl.Fill(1, {0x1C, 0xF0, 0x1C});
  ctl.Fill(2, {1, 2, 3, 4, 5});
  ctl.Fill(3, {9});
  struct Case {
    int from, to;
    int result;
  };
  // A bad number on either side gives 0. Copying a key onto itself counts as success and must
  // leave its codes alone.
  for (const Case c : {Case{0, 5, 0}, Case{85, 1, 0}, Case{5, 0, 0}, Case{1, 85, 0}, Case{-1, 2, 0},
                       Case{3, 3, kTrue}}) {
    EXPECT_EQ(ctl.CallI(TQX_DISPID_COPY, {c.from, c.to}), c.result) << c.from << "->" << c.to;
  }
  EXPECT_EQ(ctl.Codes(3), std::vector<int>{9});
  EXPECT_EQ(ctl.Codes(2), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ctl.CallI(TQX_DISPID_COPY, {1, 2}), kTrue);
  // Three codes, not five: the 4 and 5 that key 2 held beyond the source's length are gone.
  EXPECT_EQ(ctl.Codes(2), (std::vector<int>{0x1C, 0xF0, 0x1C}));
  EXPECT_EQ(ctl.Codes(1), (std::vector<int>{0x1C, 0xF0, 0x1C}));
  EXPECT_EQ(ctl.CallI(TQX_DISPID_COPY, {84, 1}), kTrue);  // an empty source empties
  EXPECT_TRUE(ctl.Codes(1).empty());
}

TEST_F(DispatchTest, ResetKeyTakesAKeyNumberAndRemoveAllEmptiesEveryKey) {
  ctl.Fill(5, {1, 2});
  ctl.Fill(84, {3});
  ctl.SetKey(1);
  for (int key : {0, 85, -1}) ctl.CallI(TQX_DISPID_RESETKEY, {key});
  EXPECT_EQ(ctl.Codes(5).size(), 2u);
  // Key is set to 1 so that the call below can show two things: it empties key 5, its argument,
  // and not the current key, and it leaves Key at 1.
  ctl.SetKey(1);
  ctl.CallI(TQX_DISPID_RESETKEY, {5});
  EXPECT_EQ(ctl.Get(TQX_DISPID_KEY).value, 1);
  EXPECT_TRUE(ctl.Codes(5).empty());
  EXPECT_EQ(ctl.Codes(84).size(), 1u);
  ctl.CallI(TQX_DISPID_REMOVEALL);
  EXPECT_TRUE(ctl.Codes(84).empty());
}

TEST_F(DispatchTest, AnEventHandlerSeesTheKeyBeforeTheCodeIsStored) {
  struct Seen {
    tqx_object* control;
    std::vector<int> lengths;
  } seen{ctl.get(), {}};
  // The sink takes a plain function, so the lambda captures nothing and reaches `seen` through the
  // context pointer.
  tqx_event_sink sink{[](void* context, int32_t, const tqx_variant*, uint32_t) {
                        auto* s = static_cast<Seen*>(context);
                        tqx_variant len{};
                        // Calls back into the control while its AddKeyCode is still running, as a
                        // host's handler may.
                        s->control->vtbl->Invoke(s->control, TQX_DISPID_GETKEYCODELEN,
                                                 TQX_DISPATCH_METHOD, nullptr, 0, &len, nullptr);
                        s->lengths.push_back(len.value);
                      },
                      &seen};
  // This second sink has its own cookie; the fixture's `cookie` must stay as it is for TearDown.
  uint32_t c2 = 0;
  ASSERT_EQ(point->vtbl->Advise(point, &sink, &c2), TQX_S_OK);
  ctl.Fill(9, {0x10, 0x20});
  // Two codes are added, and the handler sees lengths 0 and 1, not 1 and 2: each event comes
  // before its code is stored.
  EXPECT_EQ(seen.lengths, (std::vector<int>{0, 1}));
  // `sink` and `seen` are locals, so they are detached before they go out of scope.
  EXPECT_EQ(point->vtbl->Unadvise(point, c2), TQX_S_OK);
}

TEST_F(DispatchTest, ReadingMSRCountryIsError394) {
  tqx_result r;
  const tqx_variant v = ctl.Get(TQX_DISPID_MSRCOUNTRY, &r);
  EXPECT_EQ(r, TQX_CTL_E_GETNOTSUPPORTED);
  EXPECT_EQ(TQX_RESULT_CODE(r), 394u);
  EXPECT_EQ(v.vt, TQX_VT_EMPTY);
}

TEST_F(DispatchTest, ResultsCarryTheMembersTypes) {
  tqx_result r;
  EXPECT_EQ(ctl.Call(TQX_DISPID_COPY, {tqx_i2(1), tqx_i2(1)}, &r).vt, TQX_VT_BOOL);
  EXPECT_EQ(ctl.Call(TQX_DISPID_GETKEYCODELEN, {}, &r).vt, TQX_VT_I2);
  EXPECT_EQ(ctl.Call(TQX_DISPID_REMOVEALL, {}, &r).vt, TQX_VT_EMPTY);
  // Automation hosts often send METHOD and PROPERTYGET together.
  tqx_variant out{};
  // With both flags a property is read and a method is called, though a property refuses METHOD
  // alone and a method refuses PROPERTYGET alone.
  EXPECT_EQ(
      ctl.v().Invoke(ctl.get(), TQX_DISPID_KEY, TQX_DISPATCH_METHOD | TQX_DISPATCH_PROPERTYGET,
                     nullptr, 0, &out, nullptr),
      TQX_S_OK);
  EXPECT_EQ(out.value, 1);
  EXPECT_EQ(
      ctl.v().Invoke(ctl.get(), TQX_DISPID_GETKEYCODELEN,
                     TQX_DISPATCH_METHOD | TQX_DISPATCH_PROPERTYGET, nullptr, 0, &out, nullptr),
      TQX_S_OK);
}

TEST_F(DispatchTest, ArgumentsAreConvertedAsAutomationDoes) {
  EXPECT_EQ(ctl.Put(TQX_DISPID_KEY, tqx_variant{TQX_VT_I4, 0, 12}), TQX_S_OK);
  EXPECT_EQ(ctl.Get(TQX_DISPID_KEY).value, 12);
  EXPECT_EQ(ctl.Put(TQX_DISPID_KEY, tqx_bool(1)), TQX_S_OK);
  // True becomes the number -1, which Key keeps although it is no key of the table.
  EXPECT_EQ(ctl.Get(TQX_DISPID_KEY).value, -1);
  // A Boolean counts as true when it is not 0, and reads back as -1.
  EXPECT_EQ(ctl.Put(TQX_DISPID_CAPKEYDATA, tqx_variant{TQX_VT_I2, 0, 0}), TQX_S_OK);
  EXPECT_EQ(ctl.Get(TQX_DISPID_CAPKEYDATA).value, 0);
}

TEST_F(DispatchTest, BadCallsGetClearErrorCodes) {
  const tqx_variant one = tqx_i2(1);
  const tqx_variant two[] = {tqx_i2(1), tqx_i2(2)};
  const tqx_variant empty{TQX_VT_EMPTY, 0, 0};
  // 70000 is above 32767, the largest 16-bit Integer, so converting it overflows.
  const tqx_variant big{TQX_VT_I4, 0, 70000};
  const tqx_variant odd{99, 0, 1};
  // The first argument is good and the second is not, so the reported argument index must be 1.
  const tqx_variant mixed[] = {tqx_i2(1), big};
  struct Case {
    const char* what;
    int dispid;
    uint16_t flags;
    const tqx_variant* args;
    uint32_t count;
    tqx_result expected;
    // 77 means that the call must leave the caller's index untouched, as it does when no single
    // argument is to blame.
    uint32_t argErr;
  };
  const Case cases[] = {
      {"unknown DISPID", 99, TQX_DISPATCH_METHOD, nullptr, 0, TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"DISPID 0", 0, TQX_DISPATCH_PROPERTYGET, nullptr, 0, TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"method without its argument", TQX_DISPID_PROGRAM, TQX_DISPATCH_METHOD, nullptr, 0,
       TQX_DISP_E_BADPARAMCOUNT, 77},
      {"Copy with one argument", TQX_DISPID_COPY, TQX_DISPATCH_METHOD, &one, 1,
       TQX_DISP_E_BADPARAMCOUNT, 77},
      {"GetKeyCodeLen with an argument", TQX_DISPID_GETKEYCODELEN, TQX_DISPATCH_METHOD, &one, 1,
       TQX_DISP_E_BADPARAMCOUNT, 77},
      {"put without a value", TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYPUT, nullptr, 0,
       TQX_DISP_E_BADPARAMCOUNT, 77},
      {"put with two values", TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYPUT, two, 2,
       TQX_DISP_E_BADPARAMCOUNT, 77},
      {"get with an argument", TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYGET, &one, 1,
       TQX_DISP_E_BADPARAMCOUNT, 77},
      {"put on a method", TQX_DISPID_PROGRAM, TQX_DISPATCH_PROPERTYPUT, &one, 1,
       TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"get alone on a method", TQX_DISPID_GETKEYCODELEN, TQX_DISPATCH_PROPERTYGET, nullptr, 0,
       TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"a property called as a method", TQX_DISPID_KEY, TQX_DISPATCH_METHOD, nullptr, 0,
       TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"no flags", TQX_DISPID_KEY, 0, nullptr, 0, TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"put and get together", TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYPUT | TQX_DISPATCH_PROPERTYGET,
       &one, 1, TQX_DISP_E_MEMBERNOTFOUND, 77},
      {"an empty argument", TQX_DISPID_ADDKEYCODE, TQX_DISPATCH_METHOD, &empty, 1,
       TQX_DISP_E_TYPEMISMATCH, 0},
      {"an unknown type", TQX_DISPID_KEY, TQX_DISPATCH_PROPERTYPUT, &odd, 1,
       TQX_DISP_E_TYPEMISMATCH, 0},
      {"a Long too big for an Integer", TQX_DISPID_COPY, TQX_DISPATCH_METHOD, mixed, 2,
       TQX_DISP_E_OVERFLOW, 1},
      {"arguments missing", TQX_DISPID_PROGRAM, TQX_DISPATCH_METHOD, nullptr, 1, TQX_E_POINTER, 77},
  };
  for (const Case& c : cases) {
    uint32_t argErr = 77;
    // Starts as a filled Integer, so the check for an empty result proves that a failed call
    // clears it.
    tqx_variant out{TQX_VT_I2, 0, 5};
    EXPECT_EQ(ctl.v().Invoke(ctl.get(), c.dispid, c.flags, c.args, c.count, &out, &argErr),
              c.expected)
        << c.what;
    EXPECT_EQ(argErr, c.argErr) << c.what;
    EXPECT_EQ(out.vt, TQX_VT_EMPTY) << c.what;
  }
  const tqx_variant boolean = tqx_bool(1);
  // Key accepts a Boolean as a number, but MSRCountry refuses it.
  EXPECT_EQ(ctl.Put(TQX_DISPID_MSRCOUNTRY, boolean), TQX_DISP_E_TYPEMISMATCH);
  // Nothing above touched the key table.
  EXPECT_TRUE(ctl.Codes(1).empty());
  // AddKeyCode with an empty argument is among the cases, so a refused conversion must stop the
  // call before its event fires.
  EXPECT_TRUE(log.events.empty());
}

TEST_F(DispatchTest, MembersAreFoundByName) {
  int32_t dispid = 0;
  // Upper and lower case do not matter in a member's name.
  EXPECT_EQ(ctl.v().GetIDsOfNames(ctl.get(), "addkeycode", &dispid), TQX_S_OK);
  EXPECT_EQ(dispid, TQX_DISPID_ADDKEYCODE);
  EXPECT_EQ(ctl.v().GetIDsOfNames(ctl.get(), "AboutBox", &dispid), TQX_S_OK);
  EXPECT_EQ(dispid, TQX_DISPID_ABOUTBOX);
  // An event's name is not found among the members a host can call.
  EXPECT_EQ(ctl.v().GetIDsOfNames(ctl.get(), "KeyCodeEvent", &dispid), TQX_DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ctl.v().GetIDsOfNames(ctl.get(), nullptr, &dispid), TQX_E_POINTER);
}

}  // namespace
}  // namespace tq780::control
