// Registration into the registry file, creation through it, and unregistration.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  // The error_code overload reports a failure instead of throwing, so a folder that is not there
  // yet, as in SetUp, or cannot be removed does not end the test.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

using nlohmann::json;

// These strings are the JSON keys under "CLSID" and "TypeLib", compared as exact text, so the
// braces and the capital letters count.
constexpr const char* kControl = "{AF118526-3ABC-11D3-B4E7-0080C86EBE10}";
constexpr const char* kPage = "{AF118527-3ABC-11D3-B4E7-0080C86EBE10}";
constexpr const char* kLib = "{AF118523-3ABC-11D3-B4E7-0080C86EBE10}";

// A file that cannot be opened gives "", the same as an empty one; a test that must tell the two
// apart asks access or stat.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a folder named after the process and points TQ780_REGISTRY into it. The variable
// reaches both the library in this process and the tools started with std::system, so neither
// touches the user's own registry.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "control_registry_test" + std::to_string(getpid());
    RemoveTree(dir_);
    ::mkdir(dir_.c_str(), 0755);
    // The folder "sub" is deliberately not made here: registration has to create it, and a test
    // that needs a file there beforehand goes through Write.
    path_ = dir_ + "/sub/registry.json";
    setenv("TQ780_REGISTRY", path_.c_str(), 1);
    setenv("TQ780_SIM_STATE", "", 1);
  }
  void TearDown() override {
    unsetenv("TQ780_REGISTRY");
    unsetenv("TQ780_SIM_STATE");
    RemoveTree(dir_);
  }
  // Parses the file afresh on each call, so it shows what the last call left on disk. json::parse
  // throws on a missing or malformed file, which fails the test.
  json Registry() { return json::parse(ReadFile(path_)); }
  void Write(const std::string& text) {
    ::mkdir((dir_ + "/sub").c_str(), 0755);
    // The temporary stream truncates the old text and closes at the end of the statement, so the
    // new text is in the file before the next call reads it.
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
  // The path has to be absolute because a host refuses an entry that is not, as
  // OnlyALibraryNobodyElseCanChangeIsLoaded checks.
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
  // Compared as text, not as parsed JSON, so key order and layout must also come out the same the
  // second time.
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
  // The size counts the terminating NUL: a path of 40 characters needs 41 bytes, and
  // registered.size() offers only 40.
  EXPECT_EQ(TQX_GetInprocServer(&TQX_CLSID_TQ780X, library, registered.size()),
            TQX_E_NOT_SUFFICIENT_BUFFER);
  tqx_guid clsid{};
  ASSERT_EQ(TQX_CLSIDFromProgID("TQ780X.TQ780XCtrl.1", &clsid), TQX_S_OK);
  ASSERT_EQ(TQX_CoCreateInstance(&clsid, &TQX_IID_IDispatch, &control), TQX_S_OK);
  {
    // The inner block ends the wrapper's life before the next check: DllCanUnloadNow answers
    // TQX_S_FALSE while the control exists and must answer TQX_S_OK once it is gone.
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
  // The foreign entries share sections with ours, and "TypeLib" even shares our identifier under
  // another version. Registration adds "1.0" beside "2.0", and unregistration must take out "1.0"
  // alone; dropping the whole kLib object would lose the other entry.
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
  // Equality of the whole document also proves that emptied containers go: `foreign` has no
  // "Interface", so the section that registration added must disappear, not stay behind as {}.
  EXPECT_EQ(Registry(), foreign);
  tqx_object* control = nullptr;
  EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
            TQX_REGDB_E_CLASSNOTREG);
  ASSERT_EQ(DllUnregisterServer(), TQX_S_OK);  // nothing left to remove
  EXPECT_EQ(Registry(), foreign);
}

TEST_F(RegistryTest, UnregisteringWithoutARegistryWritesNothing) {
  EXPECT_EQ(DllUnregisterServer(), TQX_S_OK);
  // Unregistering must not leave even an empty registry behind where there was none.
  EXPECT_NE(::access(path_.c_str(), F_OK), 0);
}

TEST_F(RegistryTest, AMalformedRegistryIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* text;
    tqx_result registering;
    tqx_result unregistering;
  };
  // The expected code tells which step refused the file: a bad "TypeLib" or "Interface" section,
  // or a text that is no JSON object, stops the type library step, while a bad "CLSID" or "ProgID"
  // stops the class step.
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
    // The unchanged text is required here only when the type library step fails. With a bad class
    // section that step has already succeeded by the time registration fails, so the file is not
    // held to its old text.
    if (c.registering == TQX_SELFREG_E_TYPELIB) {
      EXPECT_EQ(ReadFile(path_), c.text);
    }
    // Written again because the registration above may have changed the file; unregistration has
    // to start from the malformed text itself.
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
  // The object adds one level to the lists: Nested(2) is {"x": [[]]}, with a depth of 3.
  return "{\"x\": " + std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']') + "}";
}

// Too deep to write back (the writer recursed once per level and indented each further),
// too large, or no regular file: refused with the type library step's code, and left as it
// is; a host finds no class in it.
TEST_F(RegistryTest, ARegistryBeyondItsBoundsIsRefusedAndLeftAsItIs) {
  // The wrapping adds 9 characters to the string, so the file is 9 bytes over kMaxRegistryBytes
  // while its depth is only 1: the size alone must refuse it.
  const std::string large = "{\"x\": \"" + std::string(kMaxRegistryBytes, 'a') + "\"}";
  // Nested(kMaxRegistryDepth) has depth 65, the first one past the bound of 64. Even
  // Nested(100000) is only 200,007 bytes, well under the size bound, so depth alone must refuse
  // the nested texts.
  for (const std::string& text :
       {Nested(100000), Nested(20000), Nested(kMaxRegistryDepth), large}) {
    SCOPED_TRACE(text.size());
    Write(text);
    EXPECT_EQ(DllRegisterServer(), TQX_SELFREG_E_TYPELIB);
    EXPECT_EQ(DllUnregisterServer(), TQX_SELFREG_E_TYPELIB);
    tqx_object* control = nullptr;
    EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
              TQX_REGDB_E_CLASSNOTREG);
    // EXPECT_TRUE on a comparison, not EXPECT_EQ, keeps a failure from printing megabytes of text;
    // the trace above gives the size for the same reason.
    EXPECT_TRUE(ReadFile(path_) == text);
  }
  // A FIFO would hold the read until someone wrote to it.
  std::remove(path_.c_str());
  // mkfifo fails on an existing name, hence the removal before it.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  EXPECT_EQ(DllRegisterServer(), TQX_SELFREG_E_TYPELIB);
  EXPECT_EQ(DllUnregisterServer(), TQX_SELFREG_E_TYPELIB);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // Still a FIFO: a write that renamed a new file over the path would have left a regular file
  // here.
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

// In the third case the outer object, the list, the inner object and the empty list make 4. In the
// last two the brackets stand inside strings, which leaves only the outer object.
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

// A user whose primary group is shared with other accounts that the group does not list
// (USERGROUPS=no puts everyone in "users"; Debian's nobody shares nogroup with _apt): a file
// of theirs that the group may write can be changed by those accounts.
TEST(RegistryTrust, AGroupOthersHaveAsTheirPrimaryGroupIsNotPrivate) {
  // Giving a file to another account and taking on that account's identity both need root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a user with a shared group";
  const passwd* user = getpwnam("nobody");
  if (!user) GTEST_SKIP() << "no account nobody";
  // Copied out before the loop below, because getpwent may overwrite the record that getpwnam
  // returned.
  const uid_t uid = user->pw_uid;
  const gid_t gid = user->pw_gid;
  // Looks through the accounts themselves, since a group's member list does not name those that
  // have it as their primary group.
  bool shared = false;
  setpwent();
  while (const passwd* other = getpwent()) shared |= other->pw_gid == gid && other->pw_uid != uid;
  endpwent();
  if (!shared) GTEST_SKIP() << "nobody's primary group is its own here";
  char dir[] = "/tmp/tq780-group-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // mkdtemp makes the folder with mode 0700; the child, no longer root, must be able to pass
  // through it to reach the library.
  ASSERT_EQ(::chmod(dir, 0755), 0);
  const std::string library = std::string(dir) + "/libtq780x.so";
  std::ofstream(library) << "x";
  ASSERT_EQ(::chown(library.c_str(), uid, gid), 0);
  // The group's write bit is the one thing wrong here: the file belongs to the user who asks,
  // others may not write it, and its folder is root's with mode 0755.
  ASSERT_EQ(::chmod(library.c_str(), 0775), 0);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  // Dropping root cannot be undone, so a child does it and sends its answer back through the pipe.
  const pid_t pid = fork();
  if (pid == 0) {
    // setuid comes last: once the user is changed, the process may no longer change its groups.
    // Exit status 2 means that this step failed, 3 that the answer was not fully written.
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    const std::string why = UntrustedReason(library);
    _exit(write(answer[1], why.data(), why.size()) == static_cast<ssize_t>(why.size()) ? 0 : 3);
  }
  // With the parent's copy of the write end closed, the read below meets end of file, and does not
  // wait for ever, if the child exits without answering.
  close(answer[1]);
  char text[512] = {};
  const ssize_t n = read(answer[0], text, sizeof text - 1);
  close(answer[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Cleaned up before the checks, because a failing ASSERT returns from the test at once.
  RemoveTree(dir);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const group* named = getgrgid(gid);
  ASSERT_NE(named, nullptr);
  // A failed read gives -1, which would become a huge length if it were cast without the test.
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0),
            library + " is writable by the group " + named->gr_name);
}

TEST_F(RegistryTest, AnUnwritableRegistryGivesTheFailureCode) {
  const std::string file = dir_ + "/plain-file";
  std::ofstream(file) << "x";
  // Two ways to be unwritable: the first path needs a folder where a plain file stands, the second
  // is itself a folder. Neither depends on permission bits, so the test also holds for root.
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

// A registry naming `library` for the control, written with `mode`.
void WriteRegistryNaming(const std::string& path, const std::string& library, mode_t mode) {
  // `path` must contain a slash, and only the last folder on it is made; the ones above must
  // exist.
  const std::size_t slash = path.rfind('/');
  ::mkdir(path.substr(0, slash).c_str(), 0755);
  // The mode is set after writing because the umask limits a new file's mode and an existing file
  // keeps its old one.
  std::ofstream(path) << json{{"CLSID", {{kControl, {{"InprocServer32", library}}}}}}.dump();
  ::chmod(path.c_str(), mode);
}

// A copy of the control's library at `path` (a copy never loaded: every case refuses it).
void CopyLibrary(const std::string& path, mode_t mode) {
  std::filesystem::copy_file(TQ780X_LIBRARY, path,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(path.c_str(), mode);
}

TEST_F(RegistryTest, OnlyALibraryNobodyElseCanChangeIsLoaded) {
  // Resolved to the final file, so that rows using `real` test the library itself and the link.so
  // rows are the ones that test links.
  const std::string real = std::filesystem::canonical(TQ780X_LIBRARY).string();
  // The umask cuts the mode given to mkdir, so the chmod that follows sets the exact bits.
  const std::string open = dir_ + "/open";  // a folder anyone may write into, not sticky
  ::mkdir(open.c_str(), 0755);
  ::chmod(open.c_str(), 0777);
  const std::string sticky = dir_ + "/sticky";  // like /tmp: others cannot replace in it
  ::mkdir(sticky.c_str(), 0755);
  ::chmod(sticky.c_str(), 01777);
  const std::string own = dir_ + "/own";
  ::mkdir(own.c_str(), 0755);
  CopyLibrary(open + "/libtq780x.so", 0755);
  CopyLibrary(own + "/writable.so", 0666);
  CopyLibrary(own + "/group.so", 0775);
  // Only root can give files to other owners. Without it group.so keeps the user's own group and
  // theirs.so is never made, so those two rows expect other results.
  const bool root = ::geteuid() == 0;
  if (root) {
    // A group with no one of this name: not the owner's own.
    ASSERT_EQ(::chown((own + "/group.so").c_str(), 0, 4322), 0);
    CopyLibrary(own + "/theirs.so", 0755);
    ASSERT_EQ(::chown((own + "/theirs.so").c_str(), 4321, 4321), 0);
  }
  // Both links lead to the same good library, so only the folder holding the link differs: in
  // `open` anyone could replace the link, in `sticky` only its owner could.
  std::filesystem::create_symlink(real, open + "/link.so");
  std::filesystem::create_symlink(real, sticky + "/link.so");

  const struct {
    std::string library;
    mode_t registry_mode;
    tqx_result result;
    std::string problem;  // part of TQX_LastHostProblem
  } cases[] = {
      {real, 0644, TQX_S_OK, ""},
      {sticky + "/link.so", 0644, TQX_S_OK, ""},
      {"libtq780x.so.1", 0644, TQX_E_ACCESSDENIED,
       "names libtq780x.so.1, which is not an absolute path"},
      {"./lib/libtq780x.so", 0644, TQX_E_ACCESSDENIED, "which is not an absolute path"},
      {real, 0666, TQX_E_ACCESSDENIED, path_ + " is writable by everyone"},
      {open + "/libtq780x.so", 0644, TQX_E_ACCESSDENIED, open + " is writable by everyone"},
      {open + "/link.so", 0644, TQX_E_ACCESSDENIED, open + " is writable by everyone"},
      {own + "/writable.so", 0644, TQX_E_ACCESSDENIED,
       own + "/writable.so is writable by everyone"},
      {own + "/group.so", 0644, root ? TQX_E_ACCESSDENIED : TQX_S_OK,
       root ? own + "/group.so is writable by the group 4322" : ""},
      {own + "/theirs.so", 0644, root ? TQX_E_ACCESSDENIED : TQX_REGDB_E_CLASSNOTREG,
       root ? own + "/theirs.so belongs to 4321" : "a stale entry"},
      // Left by a package that was purged: the class is not registered any more.
      {own + "/gone.so", 0644, TQX_REGDB_E_CLASSNOTREG,
       "names " + own + "/gone.so, which no longer exists: a stale entry"},
  };
  if (root) {
    // Group-writable is safe only for the owner's own group.
    WriteRegistryNaming(path_, real, 0664);
    // The library named is the good one, so the refusal can come only from the registry's own
    // group. The file is removed afterwards, as writing over it would keep the group 4322 for the
    // rows below.
    ASSERT_EQ(::chown(path_.c_str(), 0, 4322), 0);
    tqx_object* control = nullptr;
    EXPECT_EQ(TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control),
              TQX_E_ACCESSDENIED);
    EXPECT_EQ(std::string(TQX_LastHostProblem()),
              "the registry is not loaded from: " + path_ + " is writable by the group 4322");
    ::unlink(path_.c_str());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library + " from a registry of mode " + std::to_string(c.registry_mode));
    // Without root this row would be accepted and would load a second copy of the library, so it
    // is passed over.
    if (!root && c.result == TQX_S_OK && c.library == own + "/group.so") continue;
    WriteRegistryNaming(path_, c.library, c.registry_mode);
    tqx_object* control = nullptr;
    const tqx_result r = TQX_CoCreateInstance(&TQX_CLSID_TQ780X, &TQX_IID_IDispatch, &control);
    EXPECT_EQ(r, c.result);
    const std::string problem = TQX_LastHostProblem();
    if (c.result == TQX_S_OK) {
      // A success must also clear an earlier message: as root, the first row follows the refusal
      // made just above the loop.
      EXPECT_EQ(problem, "");
      if (control) control->vtbl->Release(control);
      // Unloads the library once its object is released, so that the next row starts without one
      // loaded by this row.
      TQX_CoFreeUnusedLibraries();
    } else {
      EXPECT_EQ(control, nullptr);
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST_F(RegistryTest, TheRegistrationToolCallsTheLibrarysOwnEntryPoints) {
  const std::string tool = TQ780X_REGSVR;
  const std::string quiet = " >/dev/null 2>&1";
  // std::system runs the tool in another process, so success can be seen only in its exit status
  // and in the file it leaves.
  EXPECT_EQ(std::system((tool + " " + TQ780X_LIBRARY + quiet).c_str()), 0);
  EXPECT_TRUE(Registry()["CLSID"].contains(kControl));
  EXPECT_EQ(std::system((tool + " -u " + TQ780X_LIBRARY + quiet).c_str()), 0);
  // Removing the last entry leaves the file in place, holding an empty object.
  EXPECT_EQ(Registry(), json::object());
  EXPECT_NE(std::system((tool + " " + dir_ + "/missing.so" + quiet).c_str()), 0);
  // The tool answers 1 for a library it cannot open and 2 for wrong usage; std::system returns an
  // encoded wait status, so the test asks only for something other than 0.
  EXPECT_NE(std::system((tool + quiet).c_str()), 0);
}

TEST_F(RegistryTest, TheRegistrationToolSaysItReplacesAStaleEntry) {
  // What a purged package leaves: the user's registry naming a library that is gone.
  WriteRegistryNaming(path_, dir_ + "/purged/libtq780x.so.1", 0644);
  const std::string said = dir_ + "/said";
  const std::string tool = TQ780X_REGSVR;
  ASSERT_EQ(std::system((tool + " " + TQ780X_LIBRARY + " >/dev/null 2>" + said).c_str()), 0);
  // The tool looks for the stale entry before it registers and again after, and speaks only if the
  // entry was there and is gone, so this message also proves the replacement.
  EXPECT_EQ(ReadFile(said), "tq780x-regsvr: " + path_ + " named " + dir_ +
                                "/purged/libtq780x.so.1 for the keyboard control, which no "
                                "longer exists (a stale entry); replaced\n");
  const std::string now = Registry()["CLSID"][kControl]["InprocServer32"];
  EXPECT_TRUE(std::filesystem::exists(now)) << now;
  // Registered afresh, there is nothing more to say.
  ASSERT_EQ(std::system((tool + " " + TQ780X_LIBRARY + " >/dev/null 2>" + said).c_str()), 0);
  // The shell's redirection empties the file first, so "" means that this second run wrote nothing
  // to stderr.
  EXPECT_EQ(ReadFile(said), "");
}

TEST_F(RegistryTest, TheDefaultRegistryLivesInTheUsersConfigFolder) {
  unsetenv("TQ780_REGISTRY");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv and unsetenv below may invalidate what getenv returned; afterwards `xdg`
  // and `home` serve only to tell whether the variable was set.
  const std::string savedXdg = xdg ? xdg : "";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  char buffer[512];
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  const uint32_t n = TQX_RegistryPath(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), dir_ + "/tq780/registry.json");
  EXPECT_EQ(n, std::string(buffer).size());
  // A null buffer of size 0 asks for the length alone, which does not count the terminating NUL.
  EXPECT_EQ(TQX_RegistryPath(nullptr, 0), n);
  ASSERT_EQ(DllRegisterServer(), TQX_S_OK);
  EXPECT_EQ(::access(buffer, F_OK), 0);
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.c_str(), 1);
  TQX_RegistryPath(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), dir_ + "/.config/tq780/registry.json");
  // Without HOME, the account's home: a registration never makes ./tq780 in the working folder.
  unsetenv("HOME");
  TQX_RegistryPath(buffer, sizeof buffer);
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(std::string(buffer), std::string(account->pw_dir) + "/.config/tq780/registry.json");
  // A variable that was not set at the start needs no step here: the test has already unset both.
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (home) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tq780::control
