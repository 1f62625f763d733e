// The simulated keyboard's memory as a JSON state file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/sim_journal.h"
#include "device/sim_keyboard.h"
#include "protocol/frames.h"
#include "protocol/numbers.h"
#include "protocol/printable.h"
#include "protocol/saved_file.h"

namespace tq780::sim {
namespace {

using nlohmann::json;

}  // namespace

// LoadMemory starts from this memory, so a missing state file, or a member the file leaves out,
// reads as on a new keyboard.
Memory NewKeyboardMemory() {
  Memory m;
  m.positionCodes.fill(0x60);  // no key at any place yet
  m.typematic = 0x2B;          // the PS/2 power-on rate and delay
  m.mousePort = true;
  return m;
}

namespace {

// The type is tested first, since get<long> on a text or a list would throw. A number with a
// fraction part, such as 3.0, is no integer here and is refused.
bool IsByte(const json& v) {
  return v.is_number_integer() && v.get<long>() >= 0 && v.get<long>() <= 255;
}

// At most four digits, so v stays at 9999 or below and cannot overflow. Signs and spaces are
// refused, leading zeros are not: "07" reads as 7. The result is written on success only.
bool ParseDecimal(const std::string& s, int lo, int hi, int* out) {
  if (s.empty() || s.size() > 4) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Fills `m` from `j`; returns what is wrong, or an empty text.
std::string FromJson(const json& j, Memory& m) {
  // When something is wrong, the members read before it are already in `m`, so the caller has to
  // drop `m`, as LoadMemory does. A member that is absent leaves its field as it was.
  if (!j.is_object()) return "not a JSON object";
  // A misspelt member would otherwise read as a new keyboard and be written over.
  for (const auto& [k, v] : j.items()) {
    (void)v;
    static const char* const kMembers[] = {"settings",  "keys",      "charTable", "positionCodes",
                                           "typematic", "mousePort", "resets"};
    if (std::find(std::begin(kMembers), std::end(kMembers), k) == std::end(kMembers))
      return "unknown member \"" + Printable(k) + "\"";
  }
  if (j.contains("settings")) {
    const json& s = j["settings"];
    if (!s.is_object()) return "\"settings\" is not an object";
    for (const auto& [k, v] : s.items()) {
      int id = 0;
      if (!ParseDecimal(k, 0, 255, &id) || !IsByte(v))
        return "bad setting \"" + Printable(k) + "\"";
      m.settings[id] = v.get<int>();
    }
  }
  if (j.contains("keys")) {
    const json& keys = j["keys"];
    if (!keys.is_object()) return "\"keys\" is not an object";
    for (const auto& [k, v] : keys.items()) {
      int n = 0;
      // The range check also guards the index into m.keys below: keys are stored under their own
      // number, starting at 1.
      if (!ParseDecimal(k, 1, kKeyCount, &n)) return "bad key number \"" + Printable(k) + "\"";
      if (!v.is_array() || v.size() > static_cast<std::size_t>(kMaxCodes))
        return "key " + k + " is not a list of at most 64 codes";
      std::vector<std::uint8_t> codes;
      for (const json& c : v) {
        // IsByte runs first, so get<int> is called on a number only. The end marker is refused
        // even where it is a valid byte, as it cannot be one of a key's own codes.
        if (!IsByte(c) || c.get<int>() == kEndMarker) return "key " + k + " holds a bad code";
        codes.push_back(static_cast<std::uint8_t>(c.get<int>()));
      }
      m.keys[static_cast<std::size_t>(n)] = std::move(codes);
    }
  }
  if (j.contains("charTable")) {
    const json& t = j["charTable"];
    // Two numbers for each of 128 characters, the attribute and then the code, as DescribeMemory
    // reads them.
    if (!t.is_array() || t.size() != 256) return "\"charTable\" is not a list of 256 numbers";
    for (std::size_t i = 0; i < 256; ++i) {
      if (!IsByte(t[i])) return "\"charTable\" holds a bad number";
      m.charTable[i] = t[i].get<int>();
    }
  }
  if (j.contains("positionCodes")) {
    const json& t = j["positionCodes"];
    if (!t.is_array() || t.size() != 84) return "\"positionCodes\" is not a list of 84 numbers";
    for (std::size_t i = 0; i < 84; ++i) {
      if (!IsByte(t[i])) return "\"positionCodes\" holds a bad number";
      m.positionCodes[i] = t[i].get<int>();
    }
  }
  if (j.contains("typematic")) {
    if (!IsByte(j["typematic"])) return "\"typematic\" is not a byte";
    m.typematic = j["typematic"].get<int>();
  }
  if (j.contains("mousePort")) {
    if (!j["mousePort"].is_boolean()) return "\"mousePort\" is not true or false";
    m.mousePort = j["mousePort"].get<bool>();
  }
  if (j.contains("resets")) {
    // Read as what it is, not cut to an int: 3000000000 must not show as a negative count.
    const json& r = j["resets"];
    // The parser stores a whole number without a minus sign as unsigned, so -1 fails the type
    // test. The limit is compared in 64 bits, before the value is narrowed to an int.
    if (!r.is_number_unsigned() || r.get<std::uint64_t>() > kMaxResets)
      return "\"resets\" is not a count 0.." + std::to_string(kMaxResets);
    m.resets = static_cast<int>(r.get<std::uint64_t>());
  }
  return "";
}

// Null means that the setting has no name here, as with 6; DescribeMemory then writes "setting 6".
const char* SettingName(int id) {
  switch (id) {
    case 0:
      return "setting 0 (manufacture)";
    case 1:
      return "keyboard type";
    case 2:
      return "key buzzer";
    case 3:
      return "delay factor";
    case 4:
      return "MSR adds SS/ES";
    case 5:
      return "MSR adds CR";
    case 7:
      return "scan-code enable";
    default:
      return nullptr;
  }
}

// The number is always shown, and a value without a known meaning stays bare. The switches do not
// all run the same way: setting 2 with 0 gives "0 (on)", while setting 7 with 0 gives "0
// (disabled)".
std::string SettingValue(int id, int v) {
  std::string s = std::to_string(v);
  if (id == 2 || id == 4 || id == 5) s += v == 0 ? " (on)" : v == 1 ? " (off)" : "";
  if (id == 7) s += v == 1 ? " (enabled)" : v == 0 ? " (disabled)" : "";
  if (id == 3) s += " (x 0.2 ms)";
  if (id == 1) {
    switch (v) {
      case kTypeUs:
        s += " (U.S.)";
        break;
      case kTypeUk:
        s += " (England)";
        break;
      case kTypeIt:
        s += " (Italy)";
        break;
      case kTypeSp:
        s += " (Spanish)";
        break;
      case kTypeGr:
        s += " (German)";
        break;
      case kTypeFr:
        s += " (French)";
        break;
    }
  }
  return s;
}

}  // namespace

// Written by hand rather than through a JSON tree: the file is rewritten at every fold of the
// journal, many times in one download.
std::string MemoryToJson(const Memory& m) {
  std::string out;
  out.reserve(8192);
  auto list = [&out](const auto& values) {
    out += '[';
    bool first = true;
    for (const auto v : values) {
      if (!first) out += ',';
      first = false;
      out += std::to_string(static_cast<int>(v));
    }
    out += ']';
  };
  // The member names have to match kMembers in FromJson, which refuses a file with an unknown one.
  // A new field therefore needs its name there, its reading in FromJson and its writing here.
  out += "{\"settings\":{";
  bool first = true;
  for (const auto& [id, v] : m.settings) {
    if (!first) out += ',';
    first = false;
    out += '"' + std::to_string(id) + "\":" + std::to_string(v);
  }
  out += "},\"keys\":{";
  // Keys without codes are written too, as empty lists, so the first entry is always key 1 and n >
  // 1 is enough to place the commas.
  for (int n = 1; n <= kKeyCount; ++n) {
    if (n > 1) out += ',';
    out += '"' + std::to_string(n) + "\":";
    list(m.keys[static_cast<std::size_t>(n)]);
  }
  out += "},\"charTable\":";
  list(m.charTable);
  out += ",\"positionCodes\":";
  list(m.positionCodes);
  out += ",\"typematic\":" + std::to_string(m.typematic);
  out += std::string(",\"mousePort\":") + (m.mousePort ? "true" : "false");
  out += ",\"resets\":" + std::to_string(m.resets) + "}";
  return out;
}

namespace {

// What tells one state file from the one renamed over it.
struct Identity {
  bool present = false;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  off_t size = 0;
  // A file system may give a freed inode number to the next file, so the time and the size are
  // compared as well. Two missing files are equal, because their other fields keep the defaults.
  bool operator==(const Identity& o) const {
    return present == o.present && dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && size == o.size;
  }
};

Identity IdentityOf(const std::string& path) {
  Identity id;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return id;
  id.present = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.mtime = st.st_mtim;
  id.size = st.st_size;
  return id;
}

std::string Refused(const std::string& path, const std::string& wrong) {
  return "simulated keyboard state " + path + " is refused (" + wrong +
         "); fix or remove it, or point TQ780_SIM_STATE elsewhere";
}

}  // namespace

std::optional<Memory> LoadMemory(const std::string& path, std::string* error, int* journaled) {
  const std::string journalPath = JournalPath(path);
  // The state file and its journal are read as one: when the holder of the keyboard folds
  // the journal in meanwhile, the state file is another file afterwards and both are read
  // again. A reader never waits for the lock.
  for (int attempt = 0;; ++attempt) {
    // Taken before the state file is read and compared after the journal is read, so that a
    // replacement at any point between the two is noticed.
    const Identity before = IdentityOf(path);
    Memory m = NewKeyboardMemory();
    const FileRead file = ReadRegularFile(path, kStateFileLimit);
    // A missing state file is no error: the memory stays that of a new keyboard, and a journal
    // beside it is still applied.
    if (file.result != FileRead::kOk && file.result != FileRead::kMissing) {
      if (error) *error = "simulated keyboard state " + path + ": " + file.reason;
      return std::nullopt;
    }
    if (file.result == FileRead::kOk) {
      // With exceptions off, a syntax error gives a discarded value, which is turned into a
      // message like the other faults.
      const json j = json::parse(file.text, nullptr, /*allow_exceptions=*/false);
      const std::string wrong = j.is_discarded() ? "not valid JSON" : FromJson(j, m);
      if (!wrong.empty()) {
        if (error) *error = Refused(path, wrong);
        return std::nullopt;
      }
    }
    const FileRead journal = ReadRegularFile(journalPath, kJournalLimit);
    if (journal.result != FileRead::kOk && journal.result != FileRead::kMissing) {
      if (error) *error = Refused(path, "its journal " + journalPath + ": " + journal.reason);
      return std::nullopt;
    }
    // Suppose the old state is read, then the holder writes a new one and removes the journal: the
    // old state without its journal would lack the last changes. The changed identity sends the
    // loop round again. After 100 repeats the next pass goes on with what it has read, so a busy
    // holder cannot keep a reader here for ever.
    if (!(IdentityOf(path) == before) && attempt < 100) continue;
    int records = 0;
    if (journal.result == FileRead::kOk) {
      std::string wrong;
      // The journal's changes go on top of the state, so `m` must already hold the file's content.
      // An empty result means the journal was refused, otherwise it is the number of records.
      const auto applied = ApplyJournal(journal.text, file.text, m, &wrong);
      if (!applied) {
        if (error) *error = Refused(path, "its journal " + journalPath + ": " + wrong);
        return std::nullopt;
      }
      records = *applied;
    }
    if (journaled) *journaled = records;
    return m;
  }
}

std::string StateText(const Memory& memory) { return MemoryToJson(memory) + "\n"; }

bool SaveMemory(const Memory& memory, const std::string& path, std::string* error) {
  // Not synced, as the journal is not: a simulated keyboard outlives a killed program, not a
  // crash of the system.
  std::string reason;
  // The state is replaced before the journal is removed. The other way round, a failed write would
  // lose the changes that stood only in the journal.
  bool ok = ReplaceFile(path, StateText(memory), &reason, /*sync=*/false);
  // The state file holds everything now: a journal left beside it would add to it again.
  const std::string journal = JournalPath(path);
  // No journal to remove is fine. A journal that cannot be removed makes the save fail, although
  // the new state file is already in place.
  if (ok && unlink(journal.c_str()) != 0 && errno != ENOENT) {
    ok = false;
    reason = "cannot remove " + journal + ": " + std::strerror(errno);
  }
  if (!ok && error) *error = "cannot write simulated keyboard state " + path + ": " + reason;
  return ok;
}

std::string DescribeMemory(const Memory& m) {
  std::ostringstream out;
  out << "Settings:\n";
  if (m.settings.empty()) out << "  (none written)\n";
  for (const auto& [id, v] : m.settings) {
    const char* name = SettingName(id);
    // The text built for an unnamed setting lives until the end of the whole output statement, so
    // the pointer from c_str() is still valid when it is printed.
    out << "  " << (name ? name : ("setting " + std::to_string(id)).c_str()) << ": "
        << SettingValue(id, v) << "\n";
  }
  out << "Typematic: " << Hex2(static_cast<unsigned>(m.typematic)) << "\n";
  out << "Mouse port: " << (m.mousePort ? "enabled" : "disabled") << "\n";
  out << "Resets: " << m.resets << "\n";
  out << "Keys:\n";
  int shown = 0;
  for (int n = 1; n <= kKeyCount; ++n) {
    const auto& codes = m.keys[static_cast<std::size_t>(n)];
    if (codes.empty()) continue;
    ++shown;
    out << "  key " << n << " (" << codes.size() << "):";
    for (std::uint8_t c : codes) out << ' ' << Hex2(c);
    out << "\n";
  }
  if (shown == 0) out << "  (all empty)\n";
  out << "Position codes:";
  for (std::size_t i = 0; i < m.positionCodes.size(); ++i) {
    // A new row starts at 0, 21, 42 and 63, which puts the 84 codes in four rows.
    if (i % 21 == 0) out << "\n ";
    out << ' ' << Hex2(static_cast<unsigned>(m.positionCodes[i]));
  }
  out << "\nCharacter table (character: attribute/code):\n";
  int col = 0;
  for (int c = 0; c < 128; ++c) {
    // The pair of character c lies at 2c and 2c + 1: for "A", which is 65, the attribute is entry
    // 130 and the code entry 131.
    const int attr = m.charTable[static_cast<std::size_t>(2 * c)];
    const int code = m.charTable[static_cast<std::size_t>(2 * c + 1)];
    if (attr == 0 && code == 0) continue;
    // Characters 0x21 to 0x7E are shown as themselves. A space would not be seen in the column,
    // nor would control characters and 0x7F, so these get a name or their number.
    std::string name = c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c))
                       : c == 0x20           ? "SP"
                                             : Hex2(static_cast<unsigned>(c));
    char cell[32];
    std::snprintf(cell, sizeof cell, "  %3s: %X/%02X", name.c_str(), attr, code);
    out << cell;
    // Only printed cells count, so the rows hold eight entries however many empty pairs were
    // skipped between them.
    if (++col % 8 == 0) out << "\n";
  }
  if (col == 0) out << "  (empty)";
  out << "\n";
  return out.str();
}

}  // namespace tq780::sim
