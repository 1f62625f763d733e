// A key-table download through the real serio link (SerioPort and the byte link's
// SendWithStatus) against a fake kernel whose keyboard answers each byte 1.5 ms after it came
// (a PS/2 clock of about 12 kHz), from a thread of its own. Counters, from per-byte stamps of
// the port's wait (when it starts waiting for a reply and when the reply is there) and of the
// fake kernel (when it took the byte and when it wrote the reply):
//   link_per_wire     the wire time plus the link's own time (all but its waits for replies)
//                     over the wire time: what the link costs on a kernel that answers at once;
//   fixture_per_wire  the waits for replies over the wire time: the wire, the fake's timer and
//                     the pseudo-terminal's hops;
//   hop_us, timer_us  per byte, the two hops through the pseudo-terminal together and the
//                     fake's timer beyond the wire;
//   wall_per_wire  the transfer's wall time over the sum of the wire times (1.0 is the wire);
//   cpu_per_wall   the process's CPU time over the wall time of the transfer (the fake
//                  kernel's thread included);
//   link_cpu_per_wall  the same for the link's own thread alone.
// The table is 7 keys of 64 codes (2,240 bytes, about 3.4 s); TQ780_BENCH_KEYS=84 runs the
// full table (26,880 bytes, about 40 s).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/fake_serio_kernel.h"
#include "keyboard/port_borrow.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace tq780 {
namespace {

constexpr std::chrono::microseconds kWire{1500};

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Bytes Table(int keys) {
  Bytes all;
  std::vector<std::int16_t> codes(64);
  for (int i = 0; i < 64; ++i)
    codes[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(0x10 + i);
  for (int key = 1; key <= keys; ++key) {
    const Bytes p = MakeKeyCodePackets(key, codes, 64, EndRule::kConsole);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

void BM_SerioWire(benchmark::State& state) {
  const Bytes table = Table(static_cast<int>(state.range(0)));
  double wall = 0, cpu = 0, linkCpu = 0, wire = 0, waits = 0, hops = 0, timer = 0;
  long bytes = 0;
  for (auto _ : state) {
    FakeSerioKernel kernel(std::filesystem::path(P_tmpdir) /
                           ("tq780-bench-serio-" + std::to_string(getpid())));
    if (!kernel.ok()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    kernel.StartThread(kWire);
    LinkSideWait linkSide;
    SerioPort port("serio0", kernel.paths(), SerioPort::kStatusReadCost, &linkSide);
    ByteLink link(port);
    keyboard::PortBorrow session(port);
    if (!session.ok()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID),
                 link0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    bool refused = false;
    for (std::uint8_t b : table) refused |= !link.SendWithStatus(b).accepted;
    wall += Seconds(CLOCK_MONOTONIC) - wall0;
    cpu += Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    linkCpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - link0;
    kernel.StopThread();
    if (refused) return state.SkipWithError("a byte was refused");
    // Every byte on the wire counts, resends included.
    const std::vector<ByteStamp> inKernel = kernel.stamps();
    const std::vector<ByteStamp>& atLink = linkSide.stamps();
    if (inKernel.size() != atLink.size() || inKernel.size() != kernel.received().size())
      return state.SkipWithError("a byte was answered outside the stamped exchanges");
    const auto seconds = [](StampClock::duration d) {
      return std::chrono::duration<double>(d).count();
    };
    for (std::size_t i = 0; i < atLink.size(); ++i) {
      waits += seconds(atLink[i].out - atLink[i].in);
      hops += seconds((inKernel[i].in - atLink[i].in) + (atLink[i].out - inKernel[i].out));
      timer += seconds(inKernel[i].out - inKernel[i].in - kWire);
    }
    bytes += static_cast<long>(atLink.size());
    wire += static_cast<double>(atLink.size()) * seconds(kWire);
  }
  state.counters["bytes"] = static_cast<double>(table.size());
  state.counters["link_per_wire"] = (wire + wall - waits) / wire;
  state.counters["fixture_per_wire"] = waits / wire;
  state.counters["hop_us"] = hops / static_cast<double>(bytes) * 1e6;
  state.counters["timer_us"] = timer / static_cast<double>(bytes) * 1e6;
  state.counters["wall_per_wire"] = wall / wire;
  state.counters["cpu_per_wall"] = cpu / wall;
  state.counters["link_cpu_per_wall"] = linkCpu / wall;
}

}  // namespace
}  // namespace tq780

int main(int argc, char** argv) {
  const char* keys = std::getenv("TQ780_BENCH_KEYS");
  const long n = keys ? std::strtol(keys, nullptr, 10) : 7;
  benchmark::RegisterBenchmark("BM_SerioWire", tq780::BM_SerioWire)
      ->Arg(n >= 1 && n <= 84 ? n : 7)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
