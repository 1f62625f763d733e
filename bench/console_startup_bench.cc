// The console's start-up to a drawn main menu (tables, the data files, the first drawing),
// into the screen model alone and through the terminal layer to a pseudo-terminal; and the
// terminal layer's cost while a download rewrites the status line for every byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "console/names.h"
#include "console/screens.h"
#include "console/startup.h"
#include "console/terminal.h"
#include "console/test_console.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

// A pseudo-terminal whose output is read away (and counted) by a thread of its own.
class Pty {
 public:
  Pty() {
    setenv("TERM", "xterm", 0);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    reader_ = std::thread([this] {
      char buf[4096];
      for (;;) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        bytes_ += n;
      }
    });
  }
  ~Pty() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    close(slave_);
    if (reader_.joinable()) {
      close(master_);  // ends the reader's read
      reader_.join();
    }
  }
  bool ok() const { return in_ && out_; }
  std::FILE* in() { return in_; }
  std::FILE* out() { return out_; }
  long bytes() const { return bytes_; }

 private:
  int master_ = -1, slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::thread reader_;
  std::atomic<long> bytes_{0};
};

void StartUpAndDrawMenu(Console& c, ScriptedKeys& keys) {
  const StartupResult r = StartUp(c, TQ780_DATA_DIR);
  if (!r.ok) std::abort();
  keys.Add("5");
  RunMainMenu(c);
}

void BM_StartupToMenuOnTheScreenModel(benchmark::State& state) {
  for (auto _ : state) {
    TestConsole t;
    StartUpAndDrawMenu(t.c, t.keys);
    benchmark::DoNotOptimize(t.c.screen.At(1, 1));
  }
}
BENCHMARK(BM_StartupToMenuOnTheScreenModel)->Unit(benchmark::kMillisecond);

// As the program does it: start-up, then the terminal taken over and the menu drawn on it.
void BM_StartupToMenuOnAPseudoTerminal(benchmark::State& state) {
  Pty pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  for (auto _ : state) {
    TestConsole t;
    Terminal term;
    const StartupResult r = StartUp(t.c, TQ780_DATA_DIR);
    if (!r.ok) std::abort();
    std::string error;
    if (!term.Open(t.c.screen, &error, pty.in(), pty.out())) {
      state.SkipWithError(error.c_str());
      return;
    }
    t.keys.onRead = [&] { term.Flush(); };  // the terminal's own key read draws first
    t.keys.Add("5");
    RunMainMenu(t.c);
    term.Close();
  }
}
BENCHMARK(BM_StartupToMenuOnAPseudoTerminal)->Unit(benchmark::kMillisecond);

// A full key table sent with SendWithStatus while the terminal shows it: the status line is
// rewritten for every byte and a progress text for every key.
void BM_DownloadThroughTheTerminal(benchmark::State& state) {
  Pty pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  std::vector<std::int16_t> codes(64);
  for (int i = 0; i < 64; ++i)
    codes[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(0x10 + i);
  TestConsole t;
  Terminal term;
  std::string error;
  if (!term.Open(t.c.screen, &error, pty.in(), pty.out())) {
    state.SkipWithError(error.c_str());
    return;
  }
  long sent = 0;
  const long before = pty.bytes();
  for (auto _ : state) {
    for (int key = 1; key <= kKeyCount; ++key) {
      t.c.screen.WriteAt(24, 65, "PROGRAM KEY" + FormatNumber(key));
      for (std::uint8_t b : MakeKeyCodePackets(key, codes, 64, EndRule::kConsole)) {
        t.c.link.SendWithStatus(b);
        ++sent;
      }
    }
  }
  term.Close();
  usleep(50000);  // let the reader take the rest
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(sent), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["terminal_bytes_per_byte"] =
      static_cast<double>(pty.bytes() - before) / static_cast<double>(sent ? sent : 1);
}
BENCHMARK(BM_DownloadThroughTheTerminal)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780::console

BENCHMARK_MAIN();
