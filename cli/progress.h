// Progress of a transfer on standard error: a bar redrawn in place (key n of 84, bytes, time
// left). Only on a terminal: a log or a pipe gets the result alone. Nothing with --quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace tq780::cli {

class Progress {
 public:
  enum class Mode { kOff, kBar };

  Progress(Mode mode, int keys, std::size_t bytes, std::FILE* out = stderr);
  ~Progress() { Finish(); }

  // Before the `n`th key of the download (from 1), with `sent` bytes done.
  void Key(int n, std::size_t sent);
  // Before the `n`th part (from 1) of another transfer, named by `what` ("settings").
  void Part(int n, const std::string& what, std::size_t sent);
  // Ends the bar's line.
  void Finish();

  // The bar's text for a person; `secondsLeft` below 0 when not known yet.
  static std::string BarText(int n, int keys, std::size_t sent, std::size_t bytes,
                             double secondsLeft);
  // The same for a part named `what`.
  static std::string BarText(const std::string& what, int n, int parts, std::size_t sent,
                             std::size_t bytes, double secondsLeft);

 private:
  Mode mode_;
  int keys_;
  std::size_t bytes_;
  std::FILE* out_;
  bool drawn_ = false;
  void Draw(const std::string& what, int n, std::size_t sent);
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The mode for standard error: a bar on a terminal, off elsewhere and when quiet.
Progress::Mode ProgressMode(bool quiet);

}  // namespace tq780::cli
