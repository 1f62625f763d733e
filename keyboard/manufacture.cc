#include "keyboard/manufacture.h"

#include "keyboard/operations.h"

namespace tq780::keyboard {
namespace {

constexpr int kDirectSettings = 6;  // setting ids 0..5, each set to 0

void Append(Bytes& out, const Bytes& packet) {
  out.insert(out.end(), packet.begin(), packet.end());
}

}  // namespace

Bytes PositionCodeBytes(const PositionCodes& codes) {
  Bytes out;
  for (int p = 0; p < kPositionCount; ++p) {
    Append(out, MakeDirectKeyPacket(p, codes[static_cast<std::size_t>(p)]));
  }
  return out;
}

Bytes SettingBytes() {
  Bytes out;
  for (int id = 0; id < kDirectSettings; ++id) Append(out, MakeDirectSettingPacket(id, 0));
  return out;
}

// `table` needs at least 256 entries, two per character: character 0x41 takes entries 130 and 131.
// The type's setting packet comes first.
Bytes KeyboardTypeBytes(int type, std::span<const std::int16_t> table) {
  Bytes out = MakeDirectSettingPacket(kSettingKeyboardType, type);
  for (int ch = 0; ch < kCharacters; ++ch) {
    const auto x = static_cast<std::size_t>(2 * ch);
    Append(out, MakeDirectCharacterPacket(ch, table[x], table[x + 1]));
  }
  return out;
}

ManufactureCodes ReadManufactureCodes(const std::string& path, const PositionCodes& current) {
  ManufactureCodes m;
  m.codes = current;
  // On a read error the codes stay as `current`, because the reader stores nothing unless the
  // whole file is good.
  m.read = ReadPositionCodeFile(path, &m.codes);
  m.created =
      m.read.error == PositionFileError::kMissing || m.read.error == PositionFileError::kEmpty;
  if (m.created) {
    // A keyboard without a position-code file gets no key at any place.
    m.codes.fill(kNoKeyCode);
    // A failed write is only recorded: the filled codes can still be sent in this run.
    m.writeFailed = !WritePositionCodeFile(path, m.codes, kPositionRoom);
  }
  return m;
}

ManufactureVerdicts SendManufactureSteps(Session& session, const PositionCodes& codes,
                                         const TableSource& usTable,
                                         const ManufactureHooks& hooks) {
  ManufactureVerdicts verdicts{};
  // The three steps are one run: no other program gets in between them.
  const Hold hold(session);
  auto run = [&](int step, const auto& send) {
    if (hooks.begin) hooks.begin(step);
    Verdict& v = verdicts[static_cast<std::size_t>(step)];
    std::string why;
    v = send(&why);
    // A port that cannot be borrowed fails the step.
    if (v.result == Result::kPortError) why = v.portError;
    if (!why.empty() && hooks.note) hooks.note(step, why);
    if (hooks.end) hooks.end(step, v.ok());
  };
  run(0, [&](std::string*) { return SendDirectPackets(session, PositionCodeBytes(codes)); });
  run(1, [&](std::string*) { return SendDirectPackets(session, SettingBytes()); });
  run(2, [&](std::string* why) {
    std::span<const std::int16_t> table;
    if (!usTable(&table, why)) {
      // Without its table the keyboard type is not sent at all.
      Verdict none;
      none.result = Result::kStopped;
      return none;
    }
    return SendDirectPackets(session, KeyboardTypeBytes(kTypeUs, table));
  });
  return verdicts;
}

}  // namespace tq780::keyboard
