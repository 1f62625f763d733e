// Progress of a download on standard error: a bar redrawn in place on a terminal (key n of
// 84, bytes, time left), one plain line per key otherwise, nothing with --quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace tq780::cli {

class Progress {
 public:
  enum class Mode { kOff, kLines, kBar };

  Progress(Mode mode, int keys, std::size_t bytes, std::FILE* out = stderr);
  ~Progress() { Finish(); }

  // Before key `key`, the `n`th of the download (from 1), with `sent` bytes done.
  void Key(int n, int key, std::size_t sent);
  // Ends the bar's line.
  void Finish();

  // The bar's text for a person; `secondsLeft` below 0 when not known yet.
  static std::string BarText(int n, int keys, std::size_t sent, std::size_t bytes,
                             double secondsLeft);

 private:
  Mode mode_;
  int keys_;
  std::size_t bytes_;
  std::FILE* out_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The mode for standard error: a bar on a terminal, lines elsewhere, off when quiet.
Progress::Mode ProgressMode(bool quiet);

}  // namespace tq780::cli
