/*
 * Sends a download plan over a Transport and records in one verdict how far it got. Settings, type
 * and keys go out in that order, and `next` stands between the units: after a failure or a stop it
 * returns false and the units that remain are skipped. Once the commands before the keys have gone
 * out, those after them follow even when a key fails.
 */
#include "keyboard/download.h"

#include <algorithm>

namespace tq780::keyboard {

Bytes KeyMapPackets(int key, std::span<const std::int16_t> record) {
  // A negative count becomes 0. The record must not be empty, since its first number is read
  // unchecked.
  const int count = std::clamp<int>(record[0], 0, kMaxCodes);
  return MakeKeyCodePackets(key, record.subspan(1), count, EndRule::kConsole);
}

DownloadVerdict SendDownload(Transport& transport, const DownloadPlan& plan,
                             const DownloadHooks& hooks) {
  DownloadVerdict result;
  result.verdict = transport.Begin();
  // End is called only after a Begin that succeeded.
  if (!result.verdict.ok()) return result;  // nothing was sent
  // Between two units; a unit that failed ends the download there.
  auto next = [&] {
    if (result.verdict.result == Result::kStopped) result.stopped = true;
    if (!result.verdict.ok()) return false;
    if (transport.Boundary()) return true;
    result.stopped = true;
    result.verdict.result = Result::kStopped;
    return false;
  };
  for (const SettingStep& s : plan.settings) {
    if (!next()) break;
    result.verdict = transport.Setting(s.id, s.value);
    if (result.verdict.ok()) {
      ++result.settingsSent;
    } else if (result.verdict.result != Result::kStopped) {
      result.failedSetting = s.name;
    }
  }
  if (plan.type && next()) {
    const TypeVerdict t = transport.Type(plan.type->number, plan.type->table);
    result.verdict = t.verdict;
    result.typeSent = t.ok();
    result.typeFailed = !t.ok() && t.verdict.result != Result::kStopped;
    // A refused type has no table frame to name, hence -1.
    result.failedCharacter = t.typeRefused ? -1 : t.failedCharacter;
  }
  if (!plan.keys.empty() && next()) {
    for (const std::uint8_t c : plan.beforeKeys) transport.Command(c);
    auto beforePacket = [&](int key) {
      return [&hooks, key] {
        if (hooks.beforePacket) hooks.beforePacket(key);
      };
    };
    if (plan.keysInOneUnit) {
      Bytes all;
      for (const int key : plan.keys) {
        const Bytes p = plan.packets(key);
        all.insert(all.end(), p.begin(), p.end());
      }
      // One verdict covers the whole buffer, so a failure cannot be pinned to a key: the first is
      // named and keysSent stays 0.
      result.verdict = transport.Keys(all, {});
      if (result.verdict.ok()) {
        result.keysSent = plan.keys.size();
      } else {
        result.failedKey = plan.keys.front();
      }
    } else {
      for (const int key : plan.keys) {
        // A stop ends the download between keys, so that no key is left half written.
        if (!next()) {
          // A stop noticed after key 1 of 1, 2, 3 leaves keysSent at 1 and failedKey at 2, the
          // first key not sent.
          if (result.stopped) result.failedKey = key;
          break;
        }
        if (hooks.beforeKey) hooks.beforeKey(result.keysSent + 1, key);
        result.verdict = transport.Keys(plan.packets(key), beforePacket(key));
        if (!result.verdict.ok()) {
          result.failedKey = key;
          break;
        }
        ++result.keysSent;
      }
    }
    // The mouse port comes back on in every case.
    for (const std::uint8_t c : plan.afterKeys) transport.Command(c);
  }
  next();  // a unit ended by a stop says so
  transport.End();
  return result;
}

}  // namespace tq780::keyboard
