#include "device/sim_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "protocol/frames.h"

namespace tq780::sim {
namespace {

constexpr std::string_view kHeader = "tq780-sim journal ";

// FNV-1a: ties a journal to the very state file text it extends, so that a journal left
// beside a state file written since (a reset, a file put back by hand) adds nothing to it.
std::string Fingerprint(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char ch : text) hash = (hash ^ ch) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string Numbers(const char* member, std::initializer_list<int> values) {
  std::string line = member;
  for (const int v : values) line += ' ' + std::to_string(v);
  return line;
}

std::vector<long> SplitNumbers(std::string_view text, bool* ok) {
  std::vector<long> out;
  *ok = true;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != ' ') {
      *ok = false;
      return out;
    }
    ++i;
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (ec != std::errc() || end == text.data() + i || v < 0) {
      *ok = false;
      return out;
    }
    i = static_cast<std::size_t>(end - text.data());
    out.push_back(v);
  }
  return out;
}

bool IsByte(long v) { return v >= 0 && v <= 255; }

// One record on `m`; false when the line is not one.
bool ApplyRecord(std::string_view line, Memory& m) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view member = line.substr(0, blank);
  bool ok = false;
  const std::vector<long> v = SplitNumbers(line.substr(blank), &ok);
  if (!ok || v.empty()) return false;
  if (member == "settings") {
    if (v.size() != 2 || !IsByte(v[0]) || !IsByte(v[1])) return false;
    m.settings[static_cast<int>(v[0])] = static_cast<int>(v[1]);
  } else if (member == "keys") {
    if (v[0] < 1 || v[0] > kKeyCount || v.size() - 1 > static_cast<std::size_t>(kMaxCodes))
      return false;
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 1; i < v.size(); ++i) {
      if (!IsByte(v[i]) || v[i] == kEndMarker) return false;
      codes.push_back(static_cast<std::uint8_t>(v[i]));
    }
    m.keys[static_cast<std::size_t>(v[0])] = std::move(codes);
  } else if (member == "charTable") {
    if (v.size() != 2 && v.size() != 4) return false;
    for (std::size_t i = 0; i < v.size(); i += 2)
      if (!IsByte(v[i]) || !IsByte(v[i + 1])) return false;
    for (std::size_t i = 0; i < v.size(); i += 2)
      m.charTable[static_cast<std::size_t>(v[i])] = static_cast<int>(v[i + 1]);
  } else if (member == "positionCodes") {
    if (v.size() != 2 || v[0] >= static_cast<long>(m.positionCodes.size()) || !IsByte(v[1]))
      return false;
    m.positionCodes[static_cast<std::size_t>(v[0])] = static_cast<int>(v[1]);
  } else if (member == "typematic") {
    if (v.size() != 1 || !IsByte(v[0])) return false;
    m.typematic = static_cast<int>(v[0]);
  } else if (member == "mousePort") {
    if (v.size() != 1 || v[0] > 1) return false;
    m.mousePort = v[0] == 1;
  } else if (member == "resets") {
    if (v.size() != 1 || v[0] > kMaxResets) return false;
    m.resets = static_cast<int>(v[0]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string JournalPath(const std::string& statePath) { return statePath + ".journal"; }

std::string SettingRecord(int id, int value) { return Numbers("settings", {id, value}); }

std::string KeyRecord(int key, const std::vector<std::uint8_t>& codes) {
  std::string line = "keys " + std::to_string(key);
  for (const std::uint8_t c : codes) line += ' ' + std::to_string(c);
  return line;
}

std::string CharTableRecord(int index, int value) { return Numbers("charTable", {index, value}); }

std::string CharTableRecord(int index, int value, int index2, int value2) {
  return Numbers("charTable", {index, value, index2, value2});
}

std::string PositionCodeRecord(int index, int value) {
  return Numbers("positionCodes", {index, value});
}

std::string TypematicRecord(int value) { return Numbers("typematic", {value}); }

std::string MousePortRecord(bool on) { return Numbers("mousePort", {on ? 1 : 0}); }

std::string ResetsRecord(int count) { return Numbers("resets", {count}); }

std::optional<int> ApplyJournal(std::string_view journal, std::string_view stateText,
                                Memory& memory, std::string* wrong) {
  // Only whole lines count: a kill can cut the last write short.
  const std::size_t lastEnd = journal.rfind('\n');
  if (lastEnd == std::string_view::npos) return 0;  // empty, or a header cut short
  journal = journal.substr(0, lastEnd + 1);
  const std::size_t headerEnd = journal.find('\n');
  const std::string_view header = journal.substr(0, headerEnd);
  if (header.substr(0, kHeader.size()) != kHeader || header.size() != kHeader.size() + 16) {
    if (wrong) *wrong = "its first line is not a journal's";
    return std::nullopt;
  }
  if (header.substr(kHeader.size()) != Fingerprint(stateText)) return 0;  // left over
  Memory changed = memory;
  int records = 0;
  std::size_t start = headerEnd + 1;
  while (start < journal.size()) {
    const std::size_t end = journal.find('\n', start);
    if (!ApplyRecord(journal.substr(start, end - start), changed)) {
      if (wrong) *wrong = "line " + std::to_string(records + 2) + " is not a record";
      return std::nullopt;
    }
    ++records;
    start = end + 1;
  }
  memory = std::move(changed);
  return records;
}

bool JournalWriter::Start(std::string_view stateText, const std::string& statePath,
                          std::string* error) {
  Stop();
  // Made anew rather than truncated, so that whatever stands at the name (a link, a FIFO) is
  // never written through.
  if (unlink(path_.c_str()) != 0 && errno != ENOENT) {
    if (error) *error = "cannot replace " + path_ + ": " + std::strerror(errno);
    return false;
  }
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot make " + path_ + ": " + std::strerror(errno);
    return false;
  }
  // Whoever may read the state file may read what it is missing.
  struct stat st {};
  if (stat(statePath.c_str(), &st) == 0) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // not ours to give away: the mode alone still says who reads it
    }
    fchmod(fd, st.st_mode & 0666);
  }
  fd_ = fd;
  size_ = 0;
  return Append(std::string(kHeader) + Fingerprint(stateText), error);
}

bool JournalWriter::Append(const std::string& record, std::string* error) {
  if (fd_ < 0) {
    if (error) *error = "no journal is open";
    return false;
  }
  const std::string line = record + '\n';
  ssize_t n = 0;
  do {
    n = write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(line.size())) {
    size_ += n;
    return true;
  }
  const int why = n < 0 ? errno : ENOSPC;  // a short write to a file: the disk is full
  // A part of a line would sit before the next one: take it back.
  if (n > 0 && ftruncate(fd_, size_) != 0) {
    // the journal stops here; the part is the torn last line readers ignore
  }
  if (error) *error = "cannot write " + path_ + ": " + std::strerror(why);
  Stop();
  return false;
}

void JournalWriter::Discard() {
  Stop();
  unlink(path_.c_str());
}

void JournalWriter::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace tq780::sim
