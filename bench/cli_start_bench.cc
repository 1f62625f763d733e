// From exec to exit of `tq780 --version` and of a command that prints no legends (`show` of a
// key map), each beside `tq780-02 --version`, the console's start, timed in the same
// iteration: the counter `x_console` is the ratio, so a busy machine slows both sides alike.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Seconds from spawn to exit, output to /dev/null; a negative value when it did not exit 0.
double RunOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

void CompareWithConsole(benchmark::State& state, const std::vector<std::string>& argv) {
  setenv("TQ780_LINK", "sim", 1);  // whatever a configuration file says
  setenv("TQ780_SIM_STATE", "", 1);
  double cli = 0, console = 0;
  for (auto _ : state) {
    const double own = RunOnce(argv);
    const double base = RunOnce({TQ780_CONSOLE, "--version"});
    if (own < 0 || base < 0) {
      state.SkipWithError("a program did not run to a clean exit");
      return;
    }
    state.SetIterationTime(own);
    cli += own;
    console += base;
  }
  state.counters["x_console"] = console > 0 ? cli / console : 0;
}

void BM_CliVersion(benchmark::State& state) { CompareWithConsole(state, {TQ780_CLI, "--version"}); }
BENCHMARK(BM_CliVersion)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CliShowKeyMap(benchmark::State& state) {
  CompareWithConsole(state, {TQ780_CLI, "show", TQ780_DATA_DIR "/TQ780.KEY"});
}
BENCHMARK(BM_CliShowKeyMap)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
