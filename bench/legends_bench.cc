// `legends` of a text layout whose 84 keys all carry a label of N bytes of words (that its
// code page holds, or not: the second argument), against the same layout with each label cut
// to what a key table holds, in the same iteration: the counter `x_cut` is the ratio of the
// two, `us_per_label_byte` the time per byte of label.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "layout/key_table.h"
#include "legends/make_legends.h"

namespace tq780::legends {
namespace {

// Words of five bytes, or with a Chinese character that cp1252 cannot hold, to `bytes`; the
// cut of the second kind is the first 21 characters.
std::string Words(size_t bytes, bool uncodable) {
  const std::string word = uncodable ? "W\u5c0f " : "Word ";
  std::string text;
  while (text.size() < bytes) text += word;
  while (text.size() > bytes) text.pop_back();
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
  return text;
}

std::string Cut(const std::string& label, bool uncodable) {
  if (!uncodable) return label.substr(0, layout::kLabelBytes);
  size_t at = 0;
  for (int taken = 0; at < label.size() && taken < layout::kLabelBytes; ++taken) {
    ++at;
    while (at < label.size() && (static_cast<unsigned char>(label[at]) & 0xC0) == 0x80) ++at;
  }
  return label.substr(0, at);
}

std::string WriteLayout(const std::string& dir, const std::string& label) {
  const std::string path = dir + "/shop.toml";
  std::ofstream out(path, std::ios::trunc);
  out << "format = \"tq780-layout 1\"\ncodepage = \"cp1252\"\n";
  for (int key = 1; key <= layout::kKeyCount; ++key)
    out << "\n[[key]]\nnumber = " << key << "\nlabel = \"" << label << "\"\n";
  return path;
}

double Seconds(const LegendsJob& job) {
  const auto start = std::chrono::steady_clock::now();
  const LegendsDone done = MakeLegends(job);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return done.ok() ? took.count() : -1;
}

void BM_LegendsOfLongLabels(benchmark::State& state) {
  char long_dir[] = "/tmp/tq780-bench-legends-XXXXXX";
  char cut_dir[] = "/tmp/tq780-bench-legends-XXXXXX";
  if (!mkdtemp(long_dir) || !mkdtemp(cut_dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const size_t bytes = static_cast<size_t>(state.range(0));
  const bool uncodable = state.range(1) != 0;
  const std::string label = Words(bytes, uncodable);
  LegendsJob long_job{WriteLayout(long_dir, label), std::string(long_dir) + "/shop.pdf", {}, {}};
  LegendsJob cut_job{
      WriteLayout(cut_dir, Cut(label, uncodable)), std::string(cut_dir) + "/shop.pdf", {}, {}};
  long_job.options.date = cut_job.options.date = "2026-12-24";
  double long_total = 0, cut_total = 0;
  for (auto _ : state) {
    const double long_time = Seconds(long_job);
    const double cut_time = Seconds(cut_job);
    if (long_time < 0 || cut_time < 0) {
      state.SkipWithError("the legends were not written");
      break;
    }
    state.SetIterationTime(long_time);
    long_total += long_time;
    cut_total += cut_time;
  }
  state.counters["x_cut"] = cut_total > 0 ? long_total / cut_total : 0;
  const double label_bytes = static_cast<double>(bytes * layout::kKeyCount);
  state.counters["us_per_label_byte"] =
      state.iterations() > 0
          ? long_total * 1e6 / label_bytes / static_cast<double>(state.iterations())
          : 0;
  for (const char* dir : {long_dir, cut_dir}) {
    std::remove((std::string(dir) + "/shop.toml").c_str());
    std::remove((std::string(dir) + "/shop.pdf").c_str());
    rmdir(dir);
  }
}
BENCHMARK(BM_LegendsOfLongLabels)
    ->Args({1024, 0})
    ->Args({10240, 0})
    ->Args({10240, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tq780::legends

BENCHMARK_MAIN();
