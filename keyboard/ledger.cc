/*
 * Keeps a history of downloads as JSON lines in a state folder, shared between processes through
 * flock on the ledger file itself. An append makes the folder, locks the file, checks that the
 * path still names the locked file, rotates it when the line would not fit, and then writes. A
 * read takes the rotated file first and then the current one. The copies of last layouts take no
 * lock and rely on a rename over the old file.
 */
#include "keyboard/ledger.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tq780::keyboard {

namespace {

std::string Errno() { return std::strerror(errno); }

// Makes the folder and those above it; an existing one is fine.
bool MakeFolders(const std::string& folder, std::string* error) {
  // mkdir makes one level at a time, so parents come first. The search starts at 1 to pass over a
  // leading slash: "/a/b" makes "/a", then finds no further slash and makes "/a/b" whole.
  for (std::size_t at = 0; at != std::string::npos;) {
    at = folder.find('/', at + 1);
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = part + ": " + Errno();
      return false;
    }
  }
  return true;
}

// A link's value as a file name: "serio:serio0" is "serio-serio0".
std::string LinkFileName(const std::string& link) {
  std::string name;
  for (char c : link) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.';
    name += plain ? c : '-';
  }
  // A leading dash keeps an empty link from giving an empty name and a leading dot from giving a
  // hidden file or "..".
  if (name.empty() || name[0] == '.') name = "-" + name;
  return name;
}

// A write may take part of the text, so the loop goes on from what was taken. A write of 0 bytes
// counts as failure, or the loop might never end.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void ReadFile(const std::string& path, LedgerRead* read) {
  // O_NONBLOCK keeps the open from hanging on a FIFO before the file's kind is checked below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A file that does not exist is no error: there is no ledger before the first download and no
    // ".1" before the first rotation.
    if (errno != ENOENT) read->error = path + ": " + Errno();
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    read->error = path + ": not a regular file";
    ::close(fd);
    return;
  }
  // Rotation keeps the ledger near kRotateBytes; anything far larger is not one.
  if (static_cast<std::size_t>(st.st_size) > 16 * kRotateBytes) {
    read->error =
        path + ": larger than a ledger can be (" + std::to_string(16 * kRotateBytes) + " bytes)";
    ::close(fd);
    return;
  }
  // A reader waits for a writer's line to be whole.
  ::flock(fd, LOCK_SH);
  // The whole file is taken into memory under the lock and parsed after the close, so writers do
  // not wait for the parsing.
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read->error = path + ": " + Errno();
      // What was read before the failure is still parsed below.
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    LedgerEntry entry;
    std::string why;
    // getline reaches the end of the text only on a line without a line end. Such a line is
    // reported even if it would parse.
    if (lines.eof() && !text.empty() && text.back() != '\n') why = "the line is not finished";
    if (why.empty() && ParseLedgerLine(line, &entry, &why)) {
      read->entries.push_back(std::move(entry));
    } else {
      read->damaged.push_back(path + ":" + std::to_string(number) + ": " + why);
    }
  }
}

}  // namespace

std::string Ledger::DefaultFolder() {
  // A variable that is set but empty counts as unset, here and for the two below.
  if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
    const std::string all = state;  // systemd lists several folders with ':'
    return all.substr(0, all.find(':'));
  }
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/tq780";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/tq780";
}

bool Ledger::Append(const LedgerEntry& entry, std::string* error) const {
  if (!MakeFolders(folder_, error)) return false;
  const std::string line = LedgerLine(entry) + "\n";
  const std::string file = path();
  // A turn ends in a write, an error or another try. Another try follows a rotation, by this
  // program or another, since the open descriptor then belongs to a file that has lost its name.
  for (int tries = 0; tries < 8; ++tries) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
      *error = file + ": " + Errno();
      return false;
    }
    struct stat held {
    }, named{};
    // The size is taken after the lock is held: the rotation test and the truncation after a
    // failed write both need the size that no other locking writer can change.
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      *error = file + ": not a regular file that can be locked";
      ::close(fd);
      return false;
    }
    // Another program may have rotated the file while this one waited for the lock.
    if (::stat(file.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
      ::close(fd);
      continue;
    }
    // The limit is 1048576 bytes: at 1048500 a line of 76 still fits and one of 77 rotates. An
    // empty file is never rotated, so a line longer than the limit is written rather than rotating
    // on each try.
    if (static_cast<std::size_t>(held.st_size) + line.size() > kRotateBytes && held.st_size > 0) {
      const std::string old = file + ".1";
      // The rename replaces an earlier ".1", so one rotated file is kept and the entries of the
      // one before it are gone.
      const bool moved = ::rename(file.c_str(), old.c_str()) == 0;
      ::close(fd);
      if (!moved) {
        *error = file + ": cannot rotate it to " + old + ": " + Errno();
        return false;
      }
      // The next turn creates a new file under the old name. Writers waiting for the old file's
      // lock see another inode there and reopen too.
      continue;
    }
    const bool written = WriteAll(fd, line);
    if (!written) {
      *error = file + ": " + Errno();
      // Half a line would spoil the next one: take it back.
      if (::ftruncate(fd, held.st_size) != 0) *error += " (and the line is left unfinished)";
    }
    ::close(fd);
    return written;
  }
  *error = file + ": rotated by another program again and again";
  return false;
}

LedgerRead Ledger::Read() const {
  LedgerRead read;
  ReadFile(path() + ".1", &read);
  ReadFile(path(), &read);
  return read;
}

std::optional<LedgerEntry> Ledger::Last(const LedgerRead& read, const std::string& link) {
  // Entries are oldest first, so the search from the back meets the newest one first.
  for (auto it = read.entries.rbegin(); it != read.entries.rend(); ++it) {
    if (it->link == link) return *it;
  }
  return std::nullopt;
}

std::string Ledger::LastLayoutPath(const std::string& link) const {
  return folder_ + "/last/" + LinkFileName(link) + ".toml";
}

bool Ledger::SaveLastLayout(const std::string& link, const std::string& text,
                            std::string* error) const {
  if (!MakeFolders(folder_ + "/last", error)) return false;
  const std::string file = LastLayoutPath(link);
  // The new text is written beside the old file, because a rename within one folder replaces it in
  // one step: a reader finds the old layout or the new one, not a part.
  const std::string temp = file + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Without the flush a full disk might show only when the stream closes, after the check.
    out.flush();
    if (!out) {
      *error = temp + ": cannot be written";
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    *error = file + ": " + Errno();
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void Ledger::ForgetLastLayout(const std::string& link) const {
  ::unlink(LastLayoutPath(link).c_str());
}

std::string LedgerTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

LedgerEntry NewLedgerEntry() {
  LedgerEntry entry;
  entry.time = LedgerTimeNow();
  // One byte less than the zeroed buffer is offered, so a name cut to fit still ends in a null.
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) == 0) entry.host = host;
  entry.program = program_invocation_short_name;
  return entry;
}

std::string RecordDownload(const std::string& link, const std::string& file,
                           const std::string& sha256, const std::vector<int>& keys,
                           const std::string& verdict) {
  const Ledger ledger(Ledger::DefaultFolder());
  LedgerEntry entry = NewLedgerEntry();
  entry.link = link;
  entry.file = file;
  entry.sha256 = sha256;
  entry.keys = keys;
  entry.verdict = verdict;
  std::string error;
  const bool written = ledger.Append(entry, &error);
  // This runs even when the append failed, as the ledger's trouble does not make the old copy true
  // again.
  ledger.ForgetLastLayout(link);
  return written ? "" : error;
}

std::string LedgerLine(const LedgerEntry& e) {
  // The library escapes line ends inside strings and the dump is not indented, so an entry stays
  // on one line. Members come out sorted by name, which does not matter to the parser.
  const nlohmann::json j = {{"time", e.time},       {"host", e.host},      {"link", e.link},
                            {"program", e.program}, {"file", e.file},      {"sha256", e.sha256},
                            {"keys", e.keys},       {"verdict", e.verdict}};
  // A file name that is no UTF-8 must not stop the line from being written.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool ParseLedgerLine(const std::string& line, LedgerEntry* entry, std::string* why) {
  // The false turns exceptions off for the parse: bad text gives a discarded value instead.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *why = "not a JSON object";
    return false;
  }
  // at() throws for a missing member and get() for a wrong type. Members read before the throw
  // stay set in the entry, so it must not be used after a false return.
  try {
    entry->time = j.at("time").get<std::string>();
    entry->host = j.at("host").get<std::string>();
    entry->link = j.at("link").get<std::string>();
    entry->program = j.at("program").get<std::string>();
    entry->file = j.at("file").get<std::string>();
    entry->sha256 = j.at("sha256").get<std::string>();
    entry->keys = j.at("keys").get<std::vector<int>>();
    entry->verdict = j.at("verdict").get<std::string>();
  } catch (const nlohmann::json::exception&) {
    *why = "a member is missing or of the wrong kind";
    return false;
  }
  return true;
}

}  // namespace tq780::keyboard
