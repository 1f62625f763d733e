// The control's objects as a host meets them: interfaces, factories, lifetime, events,
// persistence, appearance, the type library, and what it does without a Qt application.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/abi_test_host.h"
#include "device/test_support/sim_environment.h"

// Declared with C linkage so that the name matches a function compiled as C.
extern "C" int tq780x_c_host_round_trip(void);

namespace tq780::control {
namespace {

using testing::EventLog;
using testing::HostedControl;

// Compares raw bytes, so it relies on tqx_guid having no padding; SameGuid goes field by field
// instead.
bool Same(const tqx_guid& a, const tqx_guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Text(const tqx_guid& g) {
  char s[39];
  TQX_GuidToString(&g, s);
  return s;
}

// The factory comes with one reference, which the test has to release. EXPECT_EQ does not stop the
// test, so a failed request returns the null that f started with.
tqx_object* Factory(const tqx_guid& clsid) {
  tqx_object* f = nullptr;
  EXPECT_EQ(DllGetClassObject(&clsid, &TQX_IID_IClassFactory, &f), TQX_S_OK);
  return f;
}

TEST(AutomationTest, IdentifiersHaveTheirFixedValues) {
  EXPECT_EQ(Text(TQX_LIBID_TQ780XLib), TQX_LIBID_TQ780XLib_STRING);
  EXPECT_EQ(Text(TQX_DIID__DTQ780X), TQX_DIID__DTQ780X_STRING);
  EXPECT_EQ(Text(TQX_DIID__DTQ780XEvents), TQX_DIID__DTQ780XEvents_STRING);
  EXPECT_EQ(Text(TQX_CLSID_TQ780X), "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}");
  EXPECT_EQ(Text(TQX_CLSID_TQ780XPropPage), "{AF118527-3ABC-11D3-B4E7-0080C86EBE10}");
  tqx_guid g{};
  // Lower-case digits must give the same identifier as the upper-case form.
  EXPECT_TRUE(TQX_GuidFromString("{af118526-3abc-11d3-b4e7-0080c86ebe10}", &g));
  EXPECT_TRUE(Same(g, TQX_CLSID_TQ780X));
  // Each string breaks the shape in its own way: empty, no braces, 37 characters, a G among the
  // digits, and a dash one place late with the length still 38.
  for (const char* bad :
       {"", "AF118526-3ABC-11D3-B4E7-0080C86EBE10", "{AF118526-3ABC-11D3-B4E7-0080C86EBE1}",
        "{AF118526-3ABC-11D3-B4E7-0080C86EBE1G}", "{AF118526-3ABC-11D3-B4E70-080C86EBE10}"}) {
    EXPECT_FALSE(TQX_GuidFromString(bad, &g)) << bad;
  }
  EXPECT_FALSE(TQX_GuidFromString(nullptr, &g));
  // The buffer starts with other text, so the empty string below proves that a null identifier
  // writes a terminator.
  char text[39] = "unchanged";
  TQX_GuidToString(nullptr, text);
  EXPECT_STREQ(text, "");
  // Nothing to compare here: a null buffer only has to be tolerated.
  TQX_GuidToString(&g, nullptr);
}

TEST(AutomationTest, AHostWrittenInCDrivesTheControl) { EXPECT_EQ(tq780x_c_host_round_trip(), 0); }

TEST(AutomationTest, EachObjectAnswersItsOwnInterfacesOnly) {
  HostedControl ctl;
  tqx_object* out = nullptr;
  for (const tqx_guid* iid : {&TQX_IID_IUnknown, &TQX_IID_IDispatch, &TQX_DIID__DTQ780X,
                              &TQX_IID_IConnectionPointContainer}) {
    ASSERT_EQ(ctl.v().QueryInterface(ctl.get(), iid, &out), TQX_S_OK) << Text(*iid);
    EXPECT_EQ(out, ctl.get());
    // Each successful QueryInterface added a reference. One left behind would keep the control
    // alive past this test and spoil the unload checks, which count objects for the whole process.
    out->vtbl->Release(out);
  }
  // `out` is made non-null first, so the null found afterwards must have been written by the
  // failing call.
  out = ctl.get();
  EXPECT_EQ(ctl.v().QueryInterface(ctl.get(), &TQX_IID_IClassFactory, &out), TQX_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ctl.v().QueryInterface(ctl.get(), nullptr, &out), TQX_E_POINTER);
  // Entries of other kinds of object are not offered.
  EXPECT_EQ(ctl.v().CreateInstance(ctl.get(), nullptr, &TQX_IID_IUnknown, &out), TQX_E_NOTIMPL);
  // Advise belongs to the connection point, which has to be fetched with FindConnectionPoint; the
  // control itself does not offer it.
  EXPECT_EQ(ctl.v().Advise(ctl.get(), nullptr, nullptr), TQX_E_NOTIMPL);

  tqx_object* factory = Factory(TQX_CLSID_TQ780X);
  ASSERT_NE(factory, nullptr);
  // ClassFactory does not override Invoke, so the call ends in the base class's default answer.
  EXPECT_EQ(
      factory->vtbl->Invoke(factory, 1, TQX_DISPATCH_PROPERTYGET, nullptr, 0, nullptr, nullptr),
      TQX_E_NOTIMPL);
  EXPECT_EQ(factory->vtbl->CreateInstance(factory, ctl.get(), &TQX_IID_IUnknown, &out),
            TQX_CLASS_E_NOAGGREGATION);
  // Here a control really is made, then refuses the interface; the factory's own Release destroys
  // it again.
  EXPECT_EQ(factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IClassFactory, &out),
            TQX_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  factory->vtbl->Release(factory);

  // The identifier of an interface is not that of a class, so no factory exists for it.
  EXPECT_EQ(DllGetClassObject(&TQX_DIID__DTQ780X, &TQX_IID_IClassFactory, &out),
            TQX_CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(DllGetClassObject(nullptr, &TQX_IID_IClassFactory, &out), TQX_E_POINTER);
  // The table is borrowed from a live control while the object argument is null; Guard answers
  // before any member is touched.
  EXPECT_EQ(ctl.v().Invoke(nullptr, 1, TQX_DISPATCH_PROPERTYGET, nullptr, 0, nullptr, nullptr),
            TQX_E_POINTER);
}

TEST(AutomationTest, TheModuleCanUnloadOnceEveryObjectAndLockIsGone) {
  // The counts belong to the process, so this also requires that earlier tests released everything
  // they made.
  ASSERT_EQ(DllCanUnloadNow(), TQX_S_OK);
  tqx_object* factory = Factory(TQX_CLSID_TQ780X);
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_FALSE);
  tqx_object* a = nullptr;
  tqx_object* b = nullptr;
  ASSERT_EQ(factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IDispatch, &a), TQX_S_OK);
  ASSERT_EQ(factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IDispatch, &b), TQX_S_OK);
  EXPECT_NE(a, b);  // an instance for every request
  EXPECT_EQ(factory->vtbl->LockServer(factory, 1), TQX_S_OK);
  // The factory goes before its instances on purpose: a and b must stay usable without it.
  factory->vtbl->Release(factory);
  a->vtbl->Release(a);
  // The count of b goes 1, 2, 1, 0, and Release reports the value after each decrement.
  b->vtbl->AddRef(b);
  EXPECT_EQ(b->vtbl->Release(b), 1u);
  EXPECT_EQ(b->vtbl->Release(b), 0u);
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_FALSE);  // the lock is still held

  tqx_object* page = nullptr;
  tqx_object* pageFactory = Factory(TQX_CLSID_TQ780XPropPage);
  ASSERT_EQ(pageFactory->vtbl->CreateInstance(pageFactory, nullptr, &TQX_IID_IUnknown, &page),
            TQX_S_OK);
  // The lock was taken through the control's factory, long released, and is undone through the
  // page's factory. This works because ModuleLock keeps one count for the module, not one per
  // factory.
  EXPECT_EQ(pageFactory->vtbl->LockServer(pageFactory, 0), TQX_S_OK);
  pageFactory->vtbl->Release(pageFactory);
  // With no lock and no factory left, the page object alone holds the module.
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_FALSE);
  page->vtbl->Release(page);
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_OK);
}

TEST(AutomationTest, EventsReachEverySinkUntilItIsDetached) {
  HostedControl ctl;
  EventLog first, second;
  tqx_object* point = nullptr;
  const uint32_t c1 = testing::Attach(ctl.get(), first, &point);
  uint32_t c2 = 0;
  const tqx_event_sink s2 = second.sink();
  ASSERT_EQ(point->vtbl->Advise(point, &s2, &c2), TQX_S_OK);
  EXPECT_NE(c1, c2);
  // Both sinks are attached for this code and only the second for 0x34, which gives the counts 1
  // and 2 below.
  ctl.CallI(TQX_DISPID_ADDKEYCODE, {0x12});
  EXPECT_EQ(point->vtbl->Unadvise(point, c1), TQX_S_OK);
  // A cookie is good for one detach; the second attempt is an error, not a silent success.
  EXPECT_EQ(point->vtbl->Unadvise(point, c1), TQX_E_INVALIDARG);
  ctl.CallI(TQX_DISPID_ADDKEYCODE, {0x34});
  // The sizes are asserted, not just expected, because events[1] is read next.
  ASSERT_EQ(first.events.size(), 1u);
  ASSERT_EQ(second.events.size(), 2u);
  EXPECT_EQ(second.events[1].dispid, TQX_DISPID_KEYCODEEVENT);
  EXPECT_EQ(second.events[1].value, 0x34);

  tqx_object* other = nullptr;
  // Only the event interface has a connection point; the dispatch interface is the one the control
  // itself implements.
  EXPECT_EQ(ctl.v().FindConnectionPoint(ctl.get(), &TQX_DIID__DTQ780X, &other), TQX_E_NOINTERFACE);
  // A sink without a function to call is refused at Advise, before an event could try to use it.
  const tqx_event_sink empty{nullptr, nullptr};
  uint32_t c3 = 0;
  EXPECT_EQ(point->vtbl->Advise(point, &empty, &c3), TQX_E_POINTER);
  point->vtbl->Release(point);
}

// A sink may detach another sink, or drop the host's last reference, from inside an event.
TEST(AutomationTest, ASinkMayDetachOthersOrReleaseTheControlDuringAnEvent) {
  // The state the releasing sink works on, passed to it as its context pointer. `victim` is the
  // cookie of the sink it will detach.
  struct Host {
    tqx_object* control;
    tqx_object* point;
    uint32_t victim;
    int calls = 0;
  };
  tqx_object* control = testing::CreateControl();
  tqx_object* point = nullptr;
  ASSERT_EQ(control->vtbl->FindConnectionPoint(control, &TQX_DIID__DTQ780XEvents, &point),
            TQX_S_OK);
  Host host{control, point, 0};
  // A lambda without captures converts to the plain function pointer a C sink needs, so its state
  // has to travel through the context.
  const tqx_event_sink releaser{[](void* c, int32_t, const tqx_variant*, uint32_t) {
                                  auto* h = static_cast<Host*>(c);
                                  ++h->calls;
                                  // Detaching comes first, while the host still holds its
                                  // reference to the control; the Release after it gives up the
                                  // last one.
                                  h->point->vtbl->Unadvise(h->point, h->victim);
                                  if (h->control) h->control->vtbl->Release(h->control);
                                  // Cleared so that a further event could not release the same
                                  // reference twice.
                                  h->control = nullptr;
                                },
                                &host};
  EventLog victimLog;
  const tqx_event_sink victim = victimLog.sink();
  uint32_t c1 = 0;
  ASSERT_EQ(point->vtbl->Advise(point, &releaser, &c1), TQX_S_OK);
  // The cookie goes straight into host.victim, where the first sink will find it. Attaching the
  // victim second matters: its turn comes after the releaser has run.
  ASSERT_EQ(point->vtbl->Advise(point, &victim, &host.victim), TQX_S_OK);
  point->vtbl->Release(point);  // only the host's control reference is left
  const tqx_variant code = tqx_i2(5);
  tqx_variant out{};
  // The control loses the host's last reference in the middle of this call, yet the call must
  // still finish and fill in `out`. After it, `control` must not be used again.
  EXPECT_EQ(control->vtbl->Invoke(control, TQX_DISPID_ADDKEYCODE, TQX_DISPATCH_METHOD, &code, 1,
                                  &out, nullptr),
            TQX_S_OK);
  // Automation's true is -1, not 1.
  EXPECT_EQ(out.value, -1);
  EXPECT_EQ(host.calls, 1);
  // The victim was attached when the event began but detached before its turn, so it must hear
  // nothing.
  EXPECT_TRUE(victimLog.events.empty());
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_OK);  // gone once the call returned
}

TEST(AutomationTest, AConnectionPointKeepsItsControlAlive) {
  tqx_object* control = testing::CreateControl();
  tqx_object* point = nullptr;
  ASSERT_EQ(control->vtbl->FindConnectionPoint(control, &TQX_DIID__DTQ780XEvents, &point),
            TQX_S_OK);
  // The host's reference to the control is gone; from here on only the one to the point is left.
  control->vtbl->Release(control);
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_FALSE);
  EventLog log;
  const tqx_event_sink sink = log.sink();
  uint32_t cookie = 0;
  // The point must still work, not merely exist, after the host has let go of the control.
  EXPECT_EQ(point->vtbl->Advise(point, &sink, &cookie), TQX_S_OK);
  // Releasing the point must take the control with it, or the module could not unload.
  point->vtbl->Release(point);
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_OK);
}

TEST(AutomationTest, SavedStateIsTheVersionStampAndTheExtentOnly) {
  HostedControl ctl;
  EXPECT_EQ(ctl.v().IsDirty(ctl.get()), TQX_S_FALSE);
  ctl.Fill(5, {1, 2, 3});  // marks modified through Key
  ASSERT_EQ(ctl.v().SetExtent(ctl.get(), 1000, 500), TQX_S_OK);
  uint32_t size = 0;
  // A null buffer asks for the size alone; clearDirty is 0, as nothing has been saved yet.
  EXPECT_EQ(ctl.v().Save(ctl.get(), nullptr, 0, &size, 0), TQX_S_OK);
  EXPECT_EQ(size, 12u);
  uint8_t small[4];
  // The vector below is sized from `size` after this call, so a refused Save must still leave 12
  // in it.
  EXPECT_EQ(ctl.v().Save(ctl.get(), small, sizeof small, &size, 1), TQX_E_NOT_SUFFICIENT_BUFFER);
  std::vector<uint8_t> saved(size);
  ASSERT_EQ(ctl.v().Save(ctl.get(), saved.data(), size, &size, 1), TQX_S_OK);
  // Three 32-bit values, low byte first: the stamp 0x00010000, then 1000 as 0x3E8 (E8 03) and 500
  // as 0x1F4 (F4 01).
  EXPECT_EQ(saved, (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xF4, 0x01,
                                         0x00, 0x00}));
  // The successful Save was asked to clear the modified mark, and did.
  EXPECT_EQ(ctl.v().IsDirty(ctl.get()), TQX_S_FALSE);

  HostedControl loaded;
  ASSERT_EQ(loaded.v().Load(loaded.get(), saved.data(), size), TQX_S_OK);
  int32_t cx = 0, cy = 0;
  ASSERT_EQ(loaded.v().GetExtent(loaded.get(), &cx, &cy), TQX_S_OK);
  EXPECT_EQ(cx, 1000);
  EXPECT_EQ(cy, 500);
  // The saved control had codes on key 5. Neither that selection nor the codes are in the 12
  // bytes, so this one stands at key 1 with key 5 empty.
  EXPECT_EQ(loaded.Get(TQX_DISPID_KEY).value, 1);
  EXPECT_TRUE(loaded.Codes(5).empty());
  // One byte short of the full 12 is refused.
  EXPECT_EQ(loaded.v().Load(loaded.get(), saved.data(), 11), TQX_E_INVALIDARG);
  EXPECT_EQ(loaded.v().InitNew(loaded.get()), TQX_S_OK);
}

TEST(AutomationTest, OnlyKeyDelayTimeBuzzerAndMSRCountryMarkTheControlModified) {
  const test::SimEnvironment sim("automation_dirty", test::SimEnvironment::State::kMemoryOnly);
  struct Case {
    int dispid;
    tqx_variant value;
    bool marks;
  };
  for (const Case& c : {Case{TQX_DISPID_KEY, tqx_i2(3), true},
                        Case{TQX_DISPID_DELAYTIME, tqx_i2(64), true},  // even unsent
                        Case{TQX_DISPID_BUZZER, tqx_bool(1), true},
                        Case{TQX_DISPID_MSRCOUNTRY, tqx_i2(MSR_FR), true},
                        Case{TQX_DISPID_SCANCODEENABLE, tqx_bool(1), false},
                        Case{TQX_DISPID_CAPKEYDATA, tqx_bool(0), false}}) {
    // A new control for each case, so a mark set by one property cannot be mistaken for the next
    // one's.
    HostedControl ctl;
    // Asserted for the properties that do not mark as well: a clean control must not be the result
    // of a refused write.
    ASSERT_EQ(ctl.Put(c.dispid, c.value), TQX_S_OK);
    // IsDirty answers with its result code: TQX_S_OK means modified, TQX_S_FALSE unmodified. Both
    // count as success.
    EXPECT_EQ(ctl.v().IsDirty(ctl.get()), c.marks ? TQX_S_OK : TQX_S_FALSE) << c.dispid;
  }
}

TEST(AutomationTest, AppearanceAndActivation) {
  HostedControl ctl;
  uint32_t value = 0;
  ASSERT_EQ(ctl.v().GetMiscStatus(ctl.get(), &value), TQX_S_OK);
  EXPECT_EQ(value, 0x20591u);
  ASSERT_EQ(ctl.v().GetControlFlags(ctl.get(), &value), TQX_S_OK);
  EXPECT_EQ(value, 0x12u);
  // Room for two pages, so a count of 1 is the control's own answer and not the limit of the
  // array.
  tqx_guid pages[2]{};
  uint32_t count = 0;
  ASSERT_EQ(ctl.v().GetPages(ctl.get(), pages, 2, &count), TQX_S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(Same(pages[0], TQX_CLSID_TQ780XPropPage));
}

// White all over, with the ellipse's outline touching the middle of each side.
TEST(AutomationTest, DesignTimeDrawingIsAWhiteRectangleWithAnEllipse) {
  HostedControl ctl;
  const int w = 40, h = 20;
  // Filled with a colour that is neither black nor white, so a pixel the drawing missed fails
  // either check.
  std::vector<uint32_t> pixels(w * h, 0xFF00FF00u);
  // The stride is in bytes: 40 pixels of 4 bytes make 160.
  ASSERT_EQ(ctl.v().DrawImage(ctl.get(), pixels.data(), w, h, w * 4), TQX_S_OK);
  // The top byte is masked off, so only the colour is compared and not the alpha.
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFFu; };
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}}) {
    EXPECT_EQ(at(x, y), 0xFFFFFFu) << x << "," << y;
  }
  // For 40 by 20 these are (0,10), (39,10), (20,0) and (20,19), the points where the ellipse meets
  // the edges.
  for (auto [x, y] : {std::pair{0, h / 2}, {w - 1, h / 2}, {w / 2, 0}, {w / 2, h - 1}}) {
    EXPECT_EQ(at(x, y), 0x000000u) << x << "," << y;
  }
  // A stride of 40 bytes cannot hold a row of 160, so the call is refused.
  EXPECT_EQ(ctl.v().DrawImage(ctl.get(), pixels.data(), w, h, w), TQX_E_INVALIDARG);
  EXPECT_EQ(ctl.v().DrawImage(ctl.get(), pixels.data(), 0, h, w * 4), TQX_E_INVALIDARG);
  EXPECT_EQ(ctl.v().DrawImage(ctl.get(), nullptr, w, h, w * 4), TQX_E_POINTER);
}

// This test program runs no Qt application: the dialogs decline, nothing else changes.
TEST(AutomationTest, WithoutAQtApplicationTheDialogsFailCleanly) {
  HostedControl ctl;
  tqx_result r;
  // AboutBox has no result to report a missing dialog with, so the call itself counts as done.
  ctl.Call(TQX_DISPID_ABOUTBOX, {}, &r);
  EXPECT_EQ(r, TQX_S_OK);
  EXPECT_EQ(ctl.v().DoVerb(ctl.get(), TQX_VERB_PROPERTIES, nullptr), TQX_E_UNEXPECTED);
  // The control takes only the properties verb here, while the page object further down accepts
  // the primary verb too and then fails because no page can be shown.
  EXPECT_EQ(ctl.v().DoVerb(ctl.get(), TQX_VERB_PRIMARY, nullptr), TQX_E_NOTIMPL);
  tqx_object* factory = Factory(TQX_CLSID_TQ780XPropPage);
  tqx_object* page = nullptr;
  ASSERT_EQ(factory->vtbl->CreateInstance(factory, nullptr, &TQX_IID_IUnknown, &page), TQX_S_OK);
  factory->vtbl->Release(factory);
  EXPECT_EQ(page->vtbl->DoVerb(page, TQX_VERB_PRIMARY, nullptr), TQX_E_UNEXPECTED);
  page->vtbl->Release(page);
  // The control must go on working after the declined dialogs.
  ctl.Fill(1, {0x1C});
  EXPECT_EQ(ctl.Codes(1), std::vector<int>{0x1C});
}

TEST(AutomationTest, StringResources) {
  EXPECT_STREQ(TQX_LoadString(1), "TQ780X Control");
  EXPECT_STREQ(TQX_LoadString(2), "TQ780X Property Page");
  EXPECT_STREQ(TQX_LoadString(200), "General");
  EXPECT_EQ(TQX_LoadString(3), nullptr);
}

// Searches by DISPID because the order of the members is not part of what is tested. Returns null
// when there is none, so a caller that uses the result directly relies on the member being there.
const tqx_type_member* FindMember(const tqx_type_interface& i, int dispid) {
  for (uint32_t k = 0; k < i.memberCount; ++k) {
    if (i.members[k].dispid == dispid) return &i.members[k];
  }
  return nullptr;
}

TEST(AutomationTest, TheTypeLibraryDescribesEveryMember) {
  const tqx_typelib* lib = TQX_GetTypeLib();
  ASSERT_NE(lib, nullptr);
  EXPECT_STREQ(lib->name, "TQ780XLib");
  EXPECT_TRUE(Same(lib->libid, TQX_LIBID_TQ780XLib));
  EXPECT_EQ(lib->majorVersion, 1);
  EXPECT_EQ(lib->minorVersion, 0);
  EXPECT_EQ(lib->lcid, 0x0409u);
  EXPECT_STREQ(lib->helpString, "TQ780X ActiveX Control module");
  EXPECT_STREQ(lib->helpFile, "TQ780X.hlp");
  EXPECT_STREQ(lib->dispatch.name, "_DTQ780X");
  EXPECT_STREQ(lib->dispatch.helpString, "Dispatch interface for TQ780X Control");
  EXPECT_STREQ(lib->events.name, "_DTQ780XEvents");
  EXPECT_STREQ(lib->events.helpString, "Event interface for TQ780X Control");
  EXPECT_TRUE(Same(lib->events.iid, TQX_DIID__DTQ780XEvents));
  EXPECT_STREQ(lib->coclass.name, "TQ780X");
  EXPECT_STREQ(lib->coclass.helpString, "TQ780X Control");
  EXPECT_STREQ(lib->coclass.progId, "TQ780X.TQ780XCtrl.1");
  EXPECT_TRUE(Same(lib->coclass.clsid, TQX_CLSID_TQ780X));
  EXPECT_TRUE(Same(lib->coclass.defaultInterface, TQX_DIID__DTQ780X));
  EXPECT_TRUE(Same(lib->coclass.defaultSource, TQX_DIID__DTQ780XEvents));

  // One expected member. `access` is 0 for methods, and `vt` is a property's type or a method's
  // result, with TQX_VT_EMPTY for none.
  struct Expect {
    int dispid;
    const char* name;
    int kind;
    int access;
    int vt;
    std::vector<std::string> params;
  };
  const int RW = TQX_ACCESS_READ | TQX_ACCESS_WRITE;
  const Expect expected[] = {
      {1, "Key", TQX_MEMBER_PROPERTY, RW, TQX_VT_I2, {}},
      {2, "DelayTime", TQX_MEMBER_PROPERTY, RW, TQX_VT_I2, {}},
      {3, "Buzzer", TQX_MEMBER_PROPERTY, RW, TQX_VT_BOOL, {}},
      {4, "ScanCodeEnable", TQX_MEMBER_PROPERTY, RW, TQX_VT_BOOL, {}},
      {5, "CapKeyData", TQX_MEMBER_PROPERTY, RW, TQX_VT_BOOL, {}},
      {6, "MSRCountry", TQX_MEMBER_PROPERTY, TQX_ACCESS_WRITE, TQX_VT_I4, {}},
      {7, "Program", TQX_MEMBER_METHOD, 0, TQX_VT_BOOL, {"Key"}},
      {8, "ResetKey", TQX_MEMBER_METHOD, 0, TQX_VT_EMPTY, {"Key"}},
      {9, "RemoveAll", TQX_MEMBER_METHOD, 0, TQX_VT_EMPTY, {}},
      {10, "Copy", TQX_MEMBER_METHOD, 0, TQX_VT_BOOL, {"SourKey", "DestKey"}},
      {11, "AddKeyCode", TQX_MEMBER_METHOD, 0, TQX_VT_BOOL, {"bCode"}},
      {12, "GetKeyCode", TQX_MEMBER_METHOD, 0, TQX_VT_I2, {"Index"}},
      {13, "GetKeyCodeLen", TQX_MEMBER_METHOD, 0, TQX_VT_I2, {}},
      {14, "SendCodePack", TQX_MEMBER_METHOD, 0, TQX_VT_BOOL, {"CODE1", "CODE2", "CODE3"}},
      {15, "SetSpeed", TQX_MEMBER_METHOD, 0, TQX_VT_BOOL, {"Delay", "Repeat"}},
      {16, "DirectIOCtrl", TQX_MEMBER_METHOD, 0, TQX_VT_BOOL, {"Code"}},
      {17, "MouseEnable", TQX_MEMBER_METHOD, 0, TQX_VT_EMPTY, {"bFlag"}},
      {-552, "AboutBox", TQX_MEMBER_METHOD, 0, TQX_VT_EMPTY, {}},
  };
  // Together with the lookup of each listed DISPID below, the equal count rules out additional
  // members.
  EXPECT_EQ(lib->dispatch.memberCount, std::size(expected));
  HostedControl ctl;
  for (const Expect& e : expected) {
    const tqx_type_member* m = FindMember(lib->dispatch, e.dispid);
    ASSERT_NE(m, nullptr) << e.name;
    EXPECT_STREQ(m->name, e.name);
    EXPECT_EQ(m->kind, e.kind) << e.name;
    EXPECT_EQ(m->access, e.access) << e.name;
    EXPECT_EQ(m->vt, e.vt) << e.name;
    // Asserted because the loop indexes e.params by the library's count.
    ASSERT_EQ(m->paramCount, e.params.size()) << e.name;
    for (uint32_t i = 0; i < m->paramCount; ++i) {
      EXPECT_EQ(m->params[i].name, e.params[i]) << e.name;
      // MouseEnable is the one method with a Boolean argument; the parameters of all others are
      // Integers.
      EXPECT_EQ(m->params[i].vt, e.name == std::string("MouseEnable") ? TQX_VT_BOOL : TQX_VT_I2);
    }
    // What the library says is what the dispatch interface takes: one argument too many
    // is a wrong count, not an unknown member.
    std::vector<tqx_variant> args(m->paramCount + 1, tqx_i2(0));
    // The flags have to suit the kind of member, so that the wrong count is the reason for the
    // refusal.
    const uint16_t flags =
        m->kind == TQX_MEMBER_METHOD ? TQX_DISPATCH_METHOD : TQX_DISPATCH_PROPERTYPUT;
    const uint32_t count = m->kind == TQX_MEMBER_METHOD ? m->paramCount + 1 : 2;
    EXPECT_EQ(ctl.v().Invoke(ctl.get(), m->dispid, flags, args.data(), count, nullptr, nullptr),
              TQX_DISP_E_BADPARAMCOUNT)
        << e.name;
  }
  EXPECT_STREQ(FindMember(lib->dispatch, 6)->typeName, "MSR_COUNTRY");

  // Events are numbered apart from the dispatch members: 1 is KeyCodeEvent here and Key there.
  ASSERT_EQ(lib->events.memberCount, 2u);
  EXPECT_STREQ(FindMember(lib->events, 1)->name, "KeyCodeEvent");
  EXPECT_STREQ(FindMember(lib->events, 1)->params[0].name, "nCode");
  EXPECT_STREQ(FindMember(lib->events, 2)->name, "OnVirtualKey");
  EXPECT_STREQ(FindMember(lib->events, 2)->params[0].name, "VKScan");
  EXPECT_EQ(FindMember(lib->events, 2)->kind, TQX_MEMBER_EVENT);

  EXPECT_STREQ(lib->msrCountry.name, "MSR_COUNTRY");
  ASSERT_EQ(lib->msrCountry.valueCount, 6u);
  // Compared by position, so the order counts as well as the values, which jump from 3 to 16.
  const std::pair<int, const char*> countries[] = {{0, "USA"},     {1, "ENGLAND"}, {2, "ITALY"},
                                                   {3, "SPANISH"}, {16, "GERMAN"}, {17, "FRENCH"}};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(lib->msrCountry.values[i].value, countries[i].first);
    EXPECT_STREQ(lib->msrCountry.values[i].helpString, countries[i].second);
  }
  // Index 4 is the entry with value 16, GERMAN.
  EXPECT_STREQ(lib->msrCountry.values[4].name, "MSR_GR");
}

}  // namespace
}  // namespace tq780::control
