// A full download on the simulated keyboard with its state file, as `tq780 program` of a full
// layout sends it in one transfer unit: the mouse port off, the settings, the keyboard type,
// 84 keys of 64 codes, the mouse port on, and the fold of the journal at the unit's close.
// The state file lies on the build's file system, as a user's does on theirs, not in a
// memory-backed /tmp.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "device/sim_controller.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

Bytes FullDownload() {
  Bytes all;
  auto add = [&all](const Bytes& b) { all.insert(all.end(), b.begin(), b.end()); };
  add(MakeSettingPacket(kSettingBuzzer, 0));
  add(MakeSettingPacket(kSettingDelay, 5));
  add(MakeSettingPacket(kSettingSentinels, 1));
  add(MakeSettingPacket(kSettingCarriageReturn, 1));
  add(MakeSettingPacket(kSettingKeyboardType, kTypeGr));
  std::vector<std::int16_t> codes(64);
  for (int key = 1; key <= kKeyCount; ++key) {
    for (int i = 0; i < 64; ++i)
      codes[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((key + i) % 0x70 + 1);
    add(MakeKeyCodePackets(key, codes, 64, EndRule::kControl));
  }
  return all;
}

// One byte as the byte link sends it: interrupts held, the byte out, the answer read.
bool Exchange(sim::SimController& port, std::uint8_t b) {
  port.HoldInterrupts();
  port.WriteData(b);
  const bool answered = port.WaitStatus(kStatusOutputFull, kStatusOutputFull, 100);
  const bool acknowledged = answered && port.ReadData() == kAck;
  port.ReleaseInterrupts();
  return acknowledged;
}

std::string BuildFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().parent_path().string();
}

void BM_FullDownload(benchmark::State& state) {
  std::string dir = BuildFolder() + "/bench-sim-journal-XXXXXX";
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no folder for the state file");
    return;
  }
  const std::string path = dir + "/sim-keyboard.json";
  const Bytes download = FullDownload();
  for (auto _ : state) {
    sim::SimController port(
        std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), path, sim::Faults{}), "");
    std::string error;
    if (!port.Open(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    port.WriteCommand(0xA7);
    bool ok = true;
    for (const std::uint8_t b : download) ok = Exchange(port, b) && ok;
    port.WriteCommand(0xA8);
    port.Close();
    if (!ok) {
      state.SkipWithError("a byte was refused");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(download.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FullDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tq780

BENCHMARK_MAIN();
