// What a keyboard sends when its keys are pressed, compared with the codes the layout gave
// them. The bytes come in bursts, one per key press: a burst ends when it is the codes of
// the key it is taken for, or after a quiet gap with nothing arriving. Bytes that follow a
// matching burst within the gap belong to it, and turn the key wrong: a key that sends more
// than its codes is not right. Time is given by the caller, in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tq780::layout {

struct ExpectedKey {
  int key = 0;                      // 1..84
  std::string label;                // for the operator; empty: the key has only its number
  std::vector<std::uint8_t> codes;  // what the key sends, never empty
};

struct KeyResult {
  int key = 0;  // 0: a burst that no key of the layout sends (in any order)
  bool ok = false;
  std::vector<std::uint8_t> sent;
  bool operator==(const KeyResult&) const = default;
};

inline constexpr long kDefaultQuietGapMs = 300;
// A burst never grows past this: a key that keeps sending is wrong, not a reason to wait.
inline constexpr std::size_t kMaxBurst = 256;

// The groups of keys that send the same codes (each group in the order given): in any order
// such keys cannot be told apart.
std::vector<std::vector<int>> KeysSendingTheSame(const std::vector<ExpectedKey>& keys);

class KeyCheck {
 public:
  // `keys` in the order they are asked for; in any order each burst is taken for the key
  // whose codes it is.
  KeyCheck(std::vector<ExpectedKey> keys, bool anyOrder, long quietGapMs = kDefaultQuietGapMs);

  // The key asked for now; null in any order, and once every key was asked for.
  const ExpectedKey* asked() const;
  // A byte arrived at `nowMs`; the verdicts it decided (a gap that had passed before it
  // included).
  std::vector<KeyResult> Byte(std::uint8_t b, long nowMs);
  // Nothing arrived until `nowMs`: the verdict of a burst that has been quiet for the gap.
  std::vector<KeyResult> Quiet(long nowMs);
  // The source knows the press is over (one press of the simulated keyboard).
  std::vector<KeyResult> EndBurst();
  // The time at which Quiet decides something; nothing while no burst is open.
  std::optional<long> deadline() const;
  // Every key was seen and nothing is open.
  bool done() const;

  const std::vector<ExpectedKey>& keys() const { return keys_; }
  // Each key's last verdict; keys not pressed are absent.
  const std::map<int, KeyResult>& results() const { return results_; }
  // Bursts that no key of the layout sends (in any order).
  const std::vector<KeyResult>& unknown() const { return unknown_; }
  std::vector<int> wrongKeys() const;
  std::vector<int> notPressed() const;
  bool allRight() const;

 private:
  const ExpectedKey* Find(const std::vector<std::uint8_t>& codes) const;
  bool EndsOnMatch() const;
  std::vector<KeyResult> Close();
  KeyResult Decide(const ExpectedKey* key);

  std::vector<ExpectedKey> keys_;
  bool anyOrder_;
  long gap_;
  std::size_t next_ = 0;  // the key asked for, in order
  std::vector<std::uint8_t> burst_;
  bool open_ = false;
  long last_ = 0;      // when the last byte came
  int matched_ = 0;    // a key whose burst just matched: bytes within the gap are its own
  bool tail_ = false;  // the open burst follows a match
  std::map<int, KeyResult> results_;
  std::vector<KeyResult> unknown_;
};

}  // namespace tq780::layout
