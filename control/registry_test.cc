// Registration into the registry file, creation through it, and unregistration.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "control/abi_test_host.h"
#include "control/host.h"
#include "control/registry_file.h"

namespace tq780::control {
namespace {

// Removes a test's folder; what cannot be removed is left.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

using nlohmann::json;

constexpr const char* kControl = "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}";
constexpr const char* kPage = "{AF118527-3ABC-11D3-B4E7-0080C86EBE10}";
constexpr const char* kLib = "{AF118523-3ABC-11D3-B4E7-0080C86EBE10}";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "control_registry_test" + std::to_string(getpid());
    RemoveTree(dir_);
    ::mkdir(dir_.c_str(), 0755);
    path_ = dir_ + "/sub/registry.json";
    setenv("TQ780_REGISTRY", path_.c_str(), 1);
    setenv("TQ780_SIM_STATE", "", 1);
  }
  void TearDown() override {
    unsetenv("TQ780_REGISTRY");
    unsetenv("TQ780_SIM_STATE");
    RemoveTree(dir_);
  }
  json Registry() { return json::parse(ReadFile(path_)); }
  void Write(const std::string& text) {
    ::mkdir((dir_ + "/sub").c_str(), 0755);
    std::ofstream(path_) << text;
  }

  std::string dir_, path_;
};

TEST_F(RegistryTest, RegistrationWritesBothClassesAndTheTypeLibrary) {
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  const json r = Registry();
  const json& control = r["CLSID"][kControl];
  EXPECT_EQ(control["name"], "TQ780X Control");
  EXPECT_EQ(control["ProgID"], "TQ780X.TQ780XCtrl.1");
  EXPECT_EQ(control["ThreadingModel"], "Apartment");
  EXPECT_EQ(control["MiscStatus"], 0x20591);
  EXPECT_EQ(control["TypeLib"], kLib);
  EXPECT_EQ(control["Version"], "1.0");
  const std::string library = control["InprocServer32"];
  EXPECT_EQ(library.front(), '/');
  EXPECT_EQ(std::filesystem::path(library).filename(), TQ780X_SONAME);
  struct stat st;
  EXPECT_EQ(::stat(library.c_str(), &st), 0) << library;
  EXPECT_EQ(control["ToolboxBitmap32"], library + ", 1");

  const json& page = r["CLSID"][kPage];
  EXPECT_EQ(page["name"], "TQ780X Property Page");
  EXPECT_EQ(page["ProgID"], "TQ780X.TQ780XPropPage.1");
  EXPECT_EQ(page["InprocServer32"], library);
  EXPECT_EQ(r["ProgID"]["TQ780X.TQ780XCtrl.1"]["CLSID"], kControl);
  EXPECT_EQ(r["ProgID"]["TQ780X.TQ780XPropPage.1"]["CLSID"], kPage);
  EXPECT_EQ(r["TypeLib"][kLib]["1.0"]["name"], "TQ780X ActiveX Control module");
  EXPECT_EQ(r["TypeLib"][kLib]["1.0"]["path"], library);
  EXPECT_EQ(r["Interface"]["{AF118524-3ABC-11D3-B4E7-0080C86EBE10}"]["name"], "_DTQ780X");
  EXPECT_EQ(r["Interface"]["{AF118525-3ABC-11D3-B4E7-0080C86EBE10}"]["name"], "_DTQ780XEvents");
  // Registering again changes nothing.
  const std::string before = ReadFile(path_);
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  EXPECT_EQ(ReadFile(path_), before);
}

TEST_F(RegistryTest, AHostCreatesTheControlByClassIdentifier) {
  tqx_object* control = nullptr;
  EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
            TQX_REGDB_E_CLASSNOTREG);
  char library[512];
  EXPECT_EQ(TQX_GetInprocServer(&TQX_CLSID_TQ780X, library, sizeof library),
            TQX_REGDB_E_CLASSNOTREG);
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  // The host learns which library it would load; a buffer one byte short is refused.
  const std::string registered = Registry()["CLSID"][kControl]["InprocServer32"];
  ASSERT_EQ(TQX_GetInprocServer(&TQX_CLSID_TQ780X, library, sizeof library), TQX_S_OK);
  EXPECT_EQ(std::string(library), registered);
  EXPECT_EQ(TQX_GetInprocServer(&TQX_CLSID_TQ780X, library, registered.size()),
            TQX_E_NOT_SUFFICIENT_BUFFER);
  tqx_guid clsid{};
  ASSERT_EQ(TQX_CLSIDFromProgID("TQ780X.TQ780XCtrl.1", &clsid), TQX_S_OK);
  ASSERT_EQ(TQX_CoCreateInstance(&clsid, &TQX_IID_IDispatch, &control), TQX_S_OK);
  {
    testing::HostedControl ctl(control);
    ctl.Fill(12, {0x1C, 0xF0, 0x1C});
    EXPECT_EQ(ctl.Codes(12), (std::vector<int>{0x1C, 0xF0, 0x1C}));
    EXPECT_EQ(DllCanUnloadNow(), TQX_S_FALSE);
  }
  EXPECT_EQ(DllCanUnloadNow(), TQX_S_OK);
  TQX_CoFreeUnusedLibraries();

  tqx_object* page = nullptr;
  ASSERT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780XPropPage, &TQX_IID_IUnknown, &page), TQX_S_OK);
  page->vtbl->Release(page);
  EXPECT_EQ(TQX_CLSIDFromProgID("TQ780X.Nothing.1", &clsid), TQX_REGDB_E_CLASSNOTREG);
}

TEST_F(RegistryTest, UnregistrationRemovesExactlyWhatRegistrationWrote) {
  const json foreign = {
      {"CLSID", {{"{00000000-1111-2222-3333-444444444444}", {{"name", "other"}}}}},
      {"ProgID", {{"Other.Thing.1", {{"CLSID", "{00000000-1111-2222-3333-444444444444}"}}}}},
      {"TypeLib", {{kLib, {{"2.0", {{"name", "a later version"}}}}}}},
      {"Elsewhere", 42},
  };
  Write(foreign.dump());
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  EXPECT_TRUE(Registry()["CLSID"].contains(kControl));
  ASSERT_EQ(DllUnregisterServer(), TQX_S_OK);
  EXPECT_EQ(Registry(), foreign);
  tqx_object* control = nullptr;
  EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
            TQX_REGDB_E_CLASSNOTREG);
  ASSERT_EQ(DllUnregisterServer(), TQX_S_OK);  // nothing left to remove
  EXPECT_EQ(Registry(), foreign);
}

TEST_F(RegistryTest, UnregisteringWithoutARegistryWritesNothing) {
  EXPECT_EQ(DllUnregisterServer(), TQX_S_OK);
  EXPECT_NE(::access(path_.c_str(), F_OK), 0);
}

TEST_F(RegistryTest, AMalformedRegistryIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* text;
    tqx_result registering;
    tqx_result unregistering;
  };
  const Case cases[] = {
      {"not json {", TQX_SELFREG_E_TYPELIB, TQX_SELFREG_E_TYPELIB},
      {"[1, 2]", TQX_SELFREG_E_TYPELIB, TQX_SELFREG_E_TYPELIB},
      {"{\"TypeLib\": 5}", TQX_SELFREG_E_TYPELIB, TQX_SELFREG_E_TYPELIB},
      {"{\"Interface\": []}", TQX_SELFREG_E_TYPELIB, TQX_SELFREG_E_TYPELIB},
      {"{\"CLSID\": \"x\"}", TQX_SELFREG_E_CLASS, TQX_SELFREG_E_CLASS},
      {"{\"ProgID\": 1}", TQX_SELFREG_E_CLASS, TQX_SELFREG_E_CLASS},
  };
  for (const Case& c : cases) {
    Write(c.text);
    EXPECT_EQ(DllRegisterServer(), c.registering) << c.text;
    if (c.registering == TQX_SELFREG_E_TYPELIB) {
      EXPECT_EQ(ReadFile(path_), c.text);
    }
    Write(c.text);
    EXPECT_EQ(DllUnregisterServer(), c.unregistering) << c.text;
    EXPECT_EQ(ReadFile(path_), c.text);
  }
  // A failed type library step leaves the classes unregistered.
  Write("{\"TypeLib\": 5}");
  DllRegisterServer();
  EXPECT_FALSE(Registry().contains("CLSID"));
}

// {"x": [[...]]} with `levels` lists.
std::string Nested(int levels) {
  return "{\"x\": " + std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']') + "}";
}

// Too deep to write back (the writer recursed once per level and indented each further),
// too large, or no regular file: refused with the type library step's code, and left as it
// is; a host finds no class in it.
TEST_F(RegistryTest, ARegistryBeyondItsBoundsIsRefusedAndLeftAsItIs) {
  const std::string large = "{\"x\": \"" + std::string(kMaxRegistryBytes, 'a') + "\"}";
  for (const std::string& text :
       {Nested(100000), Nested(20000), Nested(kMaxRegistryDepth), large}) {
    SCOPED_TRACE(text.size());
    Write(text);
    EXPECT_EQ(DllRegisterServer(), TQX_SELFREG_E_TYPELIB);
    EXPECT_EQ(DllUnregisterServer(), TQX_SELFREG_E_TYPELIB);
    tqx_object* control = nullptr;
    EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
              TQX_REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(ReadFile(path_) == text);
  }
  // A FIFO would hold the read until someone wrote to it.
  std::remove(path_.c_str());
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  EXPECT_EQ(DllRegisterServer(), TQX_SELFREG_E_TYPELIB);
  EXPECT_EQ(DllUnregisterServer(), TQX_SELFREG_E_TYPELIB);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RegistryTest, ARegistryWithinItsBoundsIsKept) {
  // One level under the bound: {"x": ...} is one level, the lists the rest.
  const json kept = json::parse(Nested(kMaxRegistryDepth - 1));
  Write(kept.dump());
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  ASSERT_EQ(DllUnregisterServer(), TQX_S_OK);
  EXPECT_EQ(Registry(), kept);
}

TEST(RegistryNesting, CountsOnlyBracketsOutsideStrings) {
  const struct {
    const char* text;
    int depth;
  } cases[] = {
      {"5", 0},
      {"{}", 1},
      {"{\"a\": [1, {\"b\": []}]}", 4},
      {"{\"a[[[\": \"]]]{{{\"}", 1},
      {"{\"a\\\"[[\": 1}", 1},  // an escaped quote does not end the string
  };
  for (const auto& c : cases) EXPECT_EQ(NestingDepth(c.text), c.depth) << c.text;
}

TEST_F(RegistryTest, AnUnwritableRegistryGivesTheFailureCode) {
  const std::string file = dir_ + "/plain-file";
  std::ofstream(file) << "x";
  for (const std::string& path : {file + "/registry.json", dir_}) {
    setenv("TQ780_REGISTRY", path.c_str(), 1);
    EXPECT_EQ(DllRegisterServer(), TQX_SELFREG_E_TYPELIB) << path;
    EXPECT_EQ(DllUnregisterServer(), TQX_SELFREG_E_TYPELIB) << path;
    tqx_object* control = nullptr;
    EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
              TQX_REGDB_E_CLASSNOTREG);
  }
  EXPECT_EQ(ReadFile(file), "x");
}

TEST_F(RegistryTest, TheRegistrationToolCallsTheLibrarysOwnEntryPoints) {
  const std::string tool = TQ780X_REGSVR;
  const std::string quiet = " >/dev/null 2>&1";
  EXPECT_EQ(std::system((tool + " " + TQ780X_LIBRARY + quiet).c_str()), 0);
  EXPECT_TRUE(Registry()["CLSID"].contains(kControl));
  EXPECT_EQ(std::system((tool + " -u " + TQ780X_LIBRARY + quiet).c_str()), 0);
  EXPECT_EQ(Registry(), json::object());
  EXPECT_NE(std::system((tool + " " + dir_ + "/missing.so" + quiet).c_str()), 0);
  EXPECT_NE(std::system((tool + quiet).c_str()), 0);
}

TEST_F(RegistryTest, TheDefaultRegistryLivesInTheUsersConfigFolder) {
  unsetenv("TQ780_REGISTRY");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  char buffer[512];
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  const uint32_t n = TQX_RegistryPath(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), dir_ + "/tq780/registry.json");
  EXPECT_EQ(n, std::string(buffer).size());
  EXPECT_EQ(TQX_RegistryPath(nullptr, 0), n);
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  EXPECT_EQ(::access(buffer, F_OK), 0);
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.c_str(), 1);
  TQX_RegistryPath(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), dir_ + "/.config/tq780/registry.json");
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (home) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tq780::control
