#include "control/registry_file.h"

#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/account_home.h"
#include "protocol/saved_file.h"

namespace tq780::control {
namespace {

std::string Reason() { return std::strerror(errno); }

// Makes each prefix that ends before a slash or at the end of the text: for /a/b first /a, then
// /a/b. Starting at 1 steps over a leading slash, and a part that already exists is passed over.
bool MakeDirs(const std::string& dir) {
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  // An id without an account is shown as its number, such as 4321.
  return std::to_string(uid);
}

// Whether another account has `gid` as its primary group: such members are listed nowhere in
// the group itself (a shared "users" group with USERGROUPS=no).
bool PrimaryGroupOfAnother(gid_t gid, uid_t owner) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  bool shared = false;
  setpwent();
  while (!shared && getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found)
    shared = found->pw_gid == gid && found->pw_uid != owner;
  endpwent();
  return shared;
}

// Whether group `gid` is `owner`'s own: the owner's primary group with no other members,
// listed or by their own primary group.
bool PrivateGroup(gid_t gid, uid_t owner) {
  std::vector<char> pwBuffer(16384), grBuffer(65536);
  passwd user{}, *foundUser = nullptr;
  group entry{}, *foundGroup = nullptr;
  if (getpwuid_r(owner, &user, pwBuffer.data(), pwBuffer.size(), &foundUser) != 0 || !foundUser ||
      foundUser->pw_gid != gid)
    return false;
  if (getgrgid_r(gid, &entry, grBuffer.data(), grBuffer.size(), &foundGroup) != 0 || !foundGroup)
    return false;
  for (char** member = foundGroup->gr_mem; member && *member; ++member)
    if (std::strcmp(*member, foundUser->pw_name) != 0) return false;
  return !PrimaryGroupOfAnother(gid, owner);
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(65536);
  group entry{}, *found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->gr_name;
  return std::to_string(gid);
}

// Why others than root and this user could change `path` itself, or "".
std::string OthersMayChange(const std::string& path) {
  struct stat st {};
  // A path that cannot be examined yields a reason too, so failure here refuses the file.
  if (::stat(path.c_str(), &st) != 0) return path + ": " + Reason();
  // Ownership is tested before the mode, because an owner can change the mode at will. It also
  // comes before the sticky exemption, so a sticky folder of another user is still refused.
  if (st.st_uid != 0 && st.st_uid != ::geteuid())
    return path + " belongs to " + UserName(st.st_uid);
  // Others may add to a sticky folder but not replace what its owner put there.
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) return "";
  if (st.st_mode & S_IWOTH) return path + " is writable by everyone";
  if ((st.st_mode & S_IWGRP) && !PrivateGroup(st.st_gid, st.st_uid))
    return path + " is writable by the group " + GroupName(st.st_gid);
  return "";
}

// OthersMayChange for the resolved `path` and every folder up to the root.
std::string ChainReason(const std::string& resolved) {
  // For /a/b.so this checks /a/b.so, then /a, then /. The path must be absolute, or cutting at
  // slashes would not arrive at the root and end the loop.
  std::string at = resolved;
  for (;;) {
    if (std::string why = OthersMayChange(at); !why.empty()) return why;
    if (at == "/") return "";
    const std::size_t slash = at.rfind('/');
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
}

std::string Resolved(const std::string& path, std::string* error) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) {
    *error = path + ": " + Reason();
    return "";
  }
  return buffer;
}

}  // namespace

std::string UntrustedReason(const std::string& path) {
  std::string error;
  const std::string file = Resolved(path, &error);
  if (file.empty()) return error;
  if (std::string why = ChainReason(file); !why.empty()) return why;
  // A link is as safe as the folders it stands in.
  struct stat st {};
  // This looks at the path as given and not the resolved one, which is no longer a link.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept in the cut, so a link at /x gives the folder / and not an empty text.
    const std::string folder =
        Resolved(slash == std::string::npos ? "." : path.substr(0, slash + 1), &error);
    if (folder.empty()) return error;
    return ChainReason(folder);
  }
  return "";
}

int NestingDepth(std::string_view text) {
  // Works with counters and no recursion, so a very deep text cannot exhaust the stack here. It
  // does not check that brackets match; the parser does that afterwards.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char ch : text) {
    if (inString) {
      // An escape covers exactly one character: after two backslashes a quote does end the string.
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        inString = false;
      }
      continue;
    }
    if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return deepest;
}

std::string RegistryPath() {
  if (const char* p = std::getenv("TQ780_REGISTRY"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else if (const std::string home = AccountHome(); !home.empty()) {
    // HOME unset (a service, `env -i`): the account's home, never the working folder.
    base = home + "/.config";
  } else {
    return "";  // no folder of the user's: nothing to read, and a registration says why
  }
  return base + "/tq780/registry.json";
}

std::optional<nlohmann::json> ReadRegistry(const std::string& path, std::string* error) {
  const FileRead file = ReadRegularFile(path, kMaxRegistryBytes);
  if (file.result == FileRead::kMissing) return nlohmann::json::object();
  if (file.result != FileRead::kOk) {
    *error = path + ": " + file.reason;
    return std::nullopt;
  }
  // Writing a tree back recurses once per level, and indents each level further: a deep
  // file would overflow the stack or be rewritten many times its size.
  if (NestingDepth(file.text) > kMaxRegistryDepth) {
    *error = path + ": nested deeper than " + std::to_string(kMaxRegistryDepth) + " levels";
    return std::nullopt;
  }
  // The false turns exceptions off, so malformed text comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(file.text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = path + ": not a registry (a JSON object)";
    return std::nullopt;
  }
  return j;
}

bool WriteRegistry(const std::string& path, const nlohmann::json& registry, std::string* error) {
  const std::size_t slash = path.rfind('/');
  // A bare file name, or a file directly in the root, has no folder to make.
  if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash))) {
    *error = path + ": " + Reason();
    return false;
  }
  RemoveStaleTempFiles(path);  // left by a registration that was killed while it wrote
  std::string reason;
  if (!ReplaceFile(path, registry.dump(2) + '\n', &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace tq780::control
