// The console's start-up to a drawn main menu (tables, the data files, the first drawing),
// into the screen model alone and through the terminal layer to a pseudo-terminal. (The
// terminal's cost during a download is bench_console_download's.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/counting_pty.h"
#include "console/names.h"
#include "console/screens.h"
#include "console/startup.h"
#include "console/terminal.h"
#include "console/test_console.h"

namespace tq780::console {
namespace {

void StartUpAndDrawMenu(TestConsole& t) {
  const StartupResult r = StartUp(t.c, t.screens, TQ780_DATA_DIR);
  if (!r.ok) std::abort();
  t.keys.Add("5");
  RunMainMenu(t.c, t.screens);
}

void BM_StartupToMenuOnTheScreenModel(benchmark::State& state) {
  for (auto _ : state) {
    TestConsole t;
    StartUpAndDrawMenu(t);
    benchmark::DoNotOptimize(t.c.screen.At(1, 1));
  }
}
BENCHMARK(BM_StartupToMenuOnTheScreenModel)->Unit(benchmark::kMillisecond);

// As the program does it: start-up, then the terminal taken over and the menu drawn on it.
void BM_StartupToMenuOnAPseudoTerminal(benchmark::State& state) {
  CountingPty pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  for (auto _ : state) {
    TestConsole t;
    Terminal term;
    const StartupResult r = StartUp(t.c, t.screens, TQ780_DATA_DIR);
    if (!r.ok) std::abort();
    std::string error;
    if (!term.Open(t.c.screen, &error, pty.in(), pty.out())) {
      state.SkipWithError(error.c_str());
      return;
    }
    t.keys.onRead = [&] { term.Flush(); };  // the terminal's own key read draws first
    t.keys.Add("5");
    RunMainMenu(t.c, t.screens);
    term.Close();
  }
}
BENCHMARK(BM_StartupToMenuOnAPseudoTerminal)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780::console

BENCHMARK_MAIN();
