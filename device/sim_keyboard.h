// The simulated keyboard: a model of this programmable keyboard as it answers the bytes
// the suite sends, with its memory (settings, key-code strings, character table, position
// codes, typematic byte) and injected faults. The controller in front of it is SimController.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tq780::sim {

class JournalWriter;

struct FaultRule {
  enum Kind { kFe, kMute, kReset } kind;
  long first;  // attempts counted from 1
  long last;
};

struct Faults {
  bool absent = false;
  std::vector<FaultRule> rules;
};

// Parses a TQ780_SIM_FAULTS value ("absent", "fe@3", "mute@2-5", "reset@40", comma-separated).
// Returns nothing and sets `error` when the value is malformed.
std::optional<Faults> ParseFaults(const std::string& text, std::string* error);

// What the keyboard keeps. Keys are numbered 1..84; index 0 is unused.
struct Memory {
  std::map<int, int> settings;                     // setting id -> value
  std::array<std::vector<std::uint8_t>, 85> keys;  // stored codes, end marker not included
  std::array<int, 256> charTable{};
  std::array<int, 84> positionCodes{};
  int typematic = 0;
  bool mousePort = true;
  int resets = 0;

  bool operator==(const Memory&) const = default;
};

// The reset count stops here rather than wrap.
inline constexpr int kMaxResets = 2147483647;

// A keyboard fresh from the factory: empty keys, no position codes (all 0x60).
Memory NewKeyboardMemory();

// Reads and writes the state file (JSON) with its journal (sim_journal.h). Load returns a new
// keyboard's memory for a missing file, nothing (and `error` naming the file) for a file of
// the wrong form; `journaled` gets how many records of the journal it applied. Save writes
// the whole memory and empties the journal.
std::optional<Memory> LoadMemory(const std::string& path, std::string* error,
                                 int* journaled = nullptr);
bool SaveMemory(const Memory& memory, const std::string& path, std::string* error);
std::string MemoryToJson(const Memory& memory);
std::string StateText(const Memory& memory);  // the state file's whole text
// A readable listing of the memory for `tq780-sim show`.
std::string DescribeMemory(const Memory& memory);

class SimKeyboard {
 public:
  // `statePath` empty: memory only. Otherwise the memory is loaded from it (by the caller)
  // and every accepted frame is kept: the state file is written whole at the first change,
  // and each change after it is appended to the journal beside it, until Fold.
  SimKeyboard(Memory memory, std::string statePath, Faults faults);
  ~SimKeyboard();
  SimKeyboard(SimKeyboard&&) noexcept;
  SimKeyboard& operator=(SimKeyboard&&) = delete;

  // One byte from the controller; returns the keyboard's answer (empty: no answer).
  std::vector<std::uint8_t> Receive(std::uint8_t byte);

  const Memory& memory() const { return memory_; }
  // The memory as another program may have left it in the state file, taken over at the start
  // of a transfer unit; the parser and the fault count go on. `journaled`: how many records
  // of the journal it holds that the state file lacks, to be folded in.
  void Reload(Memory memory, long journaled = 0);
  // Writes the state file whole and empties the journal, when anything was journaled since
  // the state file was last written. A fold that fails loses nothing: the journal stays.
  void Fold();
  const std::string& statePath() const { return statePath_; }
  void SetMousePort(bool on);  // the controller's A7/A8
  long attempts() const { return attempts_; }
  // Why the state file cannot be written, while it cannot: the keyboard then refuses every
  // byte with FE, since it could not keep what it acknowledged. Empty once a save succeeds.
  const std::string& saveError() const { return saveError_; }

 private:
  std::optional<FaultRule::Kind> FaultFor(long attempt) const;
  void Accept(std::uint8_t byte, std::vector<std::uint8_t>& reply);
  bool TryCompleteFrame();
  void ApplyPacket(std::uint8_t data, std::uint8_t index, std::uint8_t page);
  void ApplyDirect(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
  void Changed(const std::string& record);
  bool Save();
  void Refuse(const std::string& error);

  Memory memory_;
  std::array<std::array<std::uint8_t, 65>, 85> pages_{};  // key pages as written, 0..64
  std::string statePath_;
  Faults faults_;
  long attempts_ = 0;
  std::vector<std::uint8_t> frame_;  // bytes of the frame in progress, F1 first
  int pendingParameter_ = 0;         // command byte waiting for its parameter (F3, ED, F0)
  int nextDirectCharacter_ = -1;     // after direct setting 0x81: the next character expected
  std::string saveError_;
  std::unique_ptr<JournalWriter> journal_;
  long unfolded_ = 0;  // records journaled since the state file was written
};

}  // namespace tq780::sim
