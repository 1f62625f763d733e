/*
 * Cuts a stream of timed bytes into bursts and judges each burst against the codes expected of a
 * key. Byte first lets Quiet close a burst whose gap has passed, then adds the byte and asks
 * EndsOnMatch whether the burst is whole; Decide records the verdict. Close handles bursts that
 * end without a match and bytes that trail one. open_, tail_ and matched_ carry this state between
 * calls, so the times given must not run backwards.
 */
#include "layout/key_check.h"

#include <algorithm>

namespace tq780::layout {

std::vector<std::vector<int>> KeysSendingTheSame(const std::vector<ExpectedKey>& keys) {
  std::map<std::vector<std::uint8_t>, std::vector<int>> byCodes;
  std::vector<std::vector<std::uint8_t>> order;
  for (const ExpectedKey& k : keys) {
    auto& group = byCodes[k.codes];
    if (group.empty()) order.push_back(k.codes);
    group.push_back(k.key);
  }
  std::vector<std::vector<int>> same;
  for (const auto& codes : order) {
    // Groups come out by their first key; walking the map would sort them by codes instead.
    if (byCodes[codes].size() > 1) same.push_back(byCodes[codes]);
  }
  return same;
}

KeyCheck::KeyCheck(std::vector<ExpectedKey> keys, bool anyOrder, long quietGapMs)
    : keys_(std::move(keys)), anyOrder_(anyOrder), gap_(quietGapMs) {}

const ExpectedKey* KeyCheck::asked() const {
  return anyOrder_ || next_ >= keys_.size() ? nullptr : &keys_[next_];
}

const ExpectedKey* KeyCheck::Find(const std::vector<std::uint8_t>& codes) const {
  for (const ExpectedKey& k : keys_) {
    if (k.codes == codes) return &k;
  }
  return nullptr;
}

// Whether the open burst is whole: the codes of the key asked for, or in any order the codes
// of a key that no longer key begins with (that one would still be arriving).
bool KeyCheck::EndsOnMatch() const {
  if (!anyOrder_) return asked() && asked()->codes == burst_;
  if (!Find(burst_)) return false;
  return std::none_of(keys_.begin(), keys_.end(), [&](const ExpectedKey& k) {
    return k.codes.size() > burst_.size() &&
           std::equal(burst_.begin(), burst_.end(), k.codes.begin());
  });
}

KeyResult KeyCheck::Decide(const ExpectedKey* key) {
  KeyResult r;
  r.sent = burst_;
  if (!key) {
    unknown_.push_back(r);
    return r;
  }
  r.key = key->key;
  r.ok = key->codes == burst_;
  results_[r.key] = r;
  // A wrong verdict moves on too, so in order a key is asked for once.
  if (!anyOrder_) ++next_;
  return r;
}

std::vector<KeyResult> KeyCheck::Byte(std::uint8_t b, long nowMs) {
  std::vector<KeyResult> out = Quiet(nowMs);
  if (!open_) {
    open_ = true;
    // matched_ is still set only when Quiet above found the gap unexpired, so this byte trails the
    // key just matched.
    tail_ = matched_ != 0;
    burst_.clear();
  }
  burst_.push_back(b);
  last_ = nowMs;
  if (tail_) {
    if (burst_.size() >= kMaxBurst) {
      for (const KeyResult& r : Close()) out.push_back(r);
    }
    return out;
  }
  if (!anyOrder_ && !asked()) {  // nothing is asked for: not a key of this check
    open_ = false;
    return out;
  }
  if (EndsOnMatch()) {
    const ExpectedKey* key = anyOrder_ ? Find(burst_) : asked();
    out.push_back(Decide(key));
    open_ = false;
    // Keeps deadline() running although the burst is closed, so done() stays false until the gap
    // passes or EndBurst is called.
    matched_ = key->key;
  } else if (burst_.size() >= kMaxBurst) {
    for (const KeyResult& r : Close()) out.push_back(r);
  }
  return out;
}

std::vector<KeyResult> KeyCheck::Quiet(long nowMs) {
  if (const auto at = deadline(); at && nowMs >= *at) return Close();
  return {};
}

std::vector<KeyResult> KeyCheck::EndBurst() { return Close(); }

std::vector<KeyResult> KeyCheck::Close() {
  // Cleared before the open_ test: after a clean match, the end of the gap only closes the window
  // for trailing bytes and gives no second verdict.
  const int matched = matched_;
  matched_ = 0;
  if (!open_) return {};
  open_ = false;
  if (tail_) {
    tail_ = false;
    // The earlier right verdict is overwritten and reported again as wrong, with the trailing
    // bytes added to what was sent.
    KeyResult& r = results_[matched];
    r.ok = false;
    r.sent.insert(r.sent.end(), burst_.begin(), burst_.end());
    return {r};
  }
  // In any order a match is still possible here: codes of a short key that also begin a longer one
  // wait for the gap before they count.
  return {Decide(anyOrder_ ? Find(burst_) : asked())};
}

std::optional<long> KeyCheck::deadline() const {
  if (!open_ && matched_ == 0) return std::nullopt;
  return last_ + gap_;
}

bool KeyCheck::done() const {
  if (deadline()) return false;
  if (!anyOrder_) return next_ >= keys_.size();
  return std::all_of(keys_.begin(), keys_.end(),
                     [&](const ExpectedKey& k) { return results_.count(k.key) > 0; });
}

std::vector<int> KeyCheck::wrongKeys() const {
  std::vector<int> wrong;
  for (const ExpectedKey& k : keys_) {
    const auto r = results_.find(k.key);
    if (r != results_.end() && !r->second.ok) wrong.push_back(k.key);
  }
  return wrong;
}

std::vector<int> KeyCheck::notPressed() const {
  std::vector<int> keys;
  for (const ExpectedKey& k : keys_) {
    if (!results_.count(k.key)) keys.push_back(k.key);
  }
  return keys;
}

bool KeyCheck::allRight() const {
  return unknown_.empty() && wrongKeys().empty() && notPressed().empty();
}

}  // namespace tq780::layout
