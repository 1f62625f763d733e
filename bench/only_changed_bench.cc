// tq780 program with --only-changed after a change of three keys, against the full download
// of the same layout, on the simulated keyboard: the bytes sent (the trace's "tx" lines) and
// their time on a real keyboard's wire (kWire a byte, with its acknowledge).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kWire = 1.5e-3;  // seconds a byte and its acknowledge take on the wire

// Every key with a stroke of three codes, as a shop layout has them; `changed` gives three
// keys other codes.
std::string Layout(bool changed) {
  std::string text = "format = \"tq780-layout 1\"\n";
  for (int n = 1; n <= 84; ++n) {
    const int code = changed && (n == 5 || n == 40 || n == 77) ? 0x69 : 0x15 + n % 80;
    char line[96];
    std::snprintf(line, sizeof line, "[[key]]\nnumber = %d\ncodes = \"%02X F0 %02X\"\n", n, code,
                  code);
    text += line;
  }
  return text;
}

bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Bytes sent to the keyboard since the trace was last emptied.
double SentBytes(const fs::path& trace) {
  std::ifstream in(trace);
  double bytes = 0;
  for (std::string line; std::getline(in, line);) bytes += line.rfind("tx ", 0) == 0;
  fs::remove(trace);
  return bytes;
}

void BM_OnlyChangedThreeKeys(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("tq780-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "shop.toml") << Layout(false);
  std::ofstream(dir / "three.toml") << Layout(true);
  setenv("TQ780_LINK", "sim", 1);
  setenv("XDG_STATE_HOME", dir.c_str(), 1);
  setenv("TQ780_SIM_STATE", (dir / "sim.json").c_str(), 1);
  setenv("TQ780_TRACE", (dir / "trace").c_str(), 1);
  double full = 0, change = 0;
  for (auto _ : state) {
    fs::remove_all(dir / "tq780");  // a ledger that knows nothing
    if (!Run({TQ780_CLI, "--quiet", "program", (dir / "shop.toml").string()})) {
      state.SkipWithError("the full download failed");
      break;
    }
    full = SentBytes(dir / "trace");
    const auto start = std::chrono::steady_clock::now();
    const bool ok =
        Run({TQ780_CLI, "--quiet", "program", (dir / "three.toml").string(), "--only-changed"});
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ok) {
      state.SkipWithError("the download of the change failed");
      break;
    }
    change = SentBytes(dir / "trace");
  }
  fs::remove_all(dir);
  state.counters["change_bytes"] = change;
  state.counters["full_bytes"] = full;
  state.counters["change_wire_s"] = change * kWire;
  state.counters["full_wire_s"] = full * kWire;
  state.counters["x_full"] = full > 0 ? change / full : 0;
}
BENCHMARK(BM_OnlyChangedThreeKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
