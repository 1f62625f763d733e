// The key-code editor's whole-table download (84 keys of 64 codes, 26,880 bytes) as the
// program runs it: DownloadKeyCodes on the simulated keyboard (memory only), drawn by the
// terminal layer into a pseudo-terminal. Reports the CPU time per byte sent and the bytes
// the terminal was written per byte sent.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/counting_pty.h"
#include "console/key_download.h"
#include "console/terminal.h"
#include "console/test_console.h"
#include "protocol/frames.h"

namespace tq780::console {
namespace {

void BM_FullTableDownloadOnTheTerminal(benchmark::State& state) {
  CountingPty pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  TestConsole t;
  for (int key = 1; key <= kKeyCount; ++key) {
    KeySlot& slot = t.screens.editor.keyMap[static_cast<std::size_t>(key)];
    slot.codes[0] = 64;
    for (int j = 1; j <= 64; ++j)
      slot.codes[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(j);
  }
  Terminal term;
  std::string error;
  if (!term.Open(t.c.screen, &error, pty.in(), pty.out())) {
    state.SkipWithError(error.c_str());
    return;
  }
  t.keys.onRead = [&] { term.Flush(); };  // the terminal's own key read draws first
  long sent = 0;
  const long before = pty.bytes();
  for (auto _ : state) {
    t.keys.Add(" ");  // for "<Press any key to continue>"
    DownloadKeyCodes(t.c, t.screens.editor, DownloadScope::kAllKeys);
    if (t.c.screen.Text(24, 65, 14) != "PROGRAM OK    ") {
      state.SkipWithError("the download failed");
      break;
    }
    sent += 84L * 64 * 5;
  }
  term.Close();
  usleep(50000);  // let the reader take the rest
  state.counters["bytes_sent"] = static_cast<double>(sent);
  state.counters["cpu_per_byte"] = benchmark::Counter(
      static_cast<double>(sent), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["terminal_bytes_per_byte"] =
      static_cast<double>(pty.bytes() - before) / static_cast<double>(sent ? sent : 1);
}
BENCHMARK(BM_FullTableDownloadOnTheTerminal)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780::console

BENCHMARK_MAIN();
