/*
 * Draws a one-line progress bar that overwrites itself. Key and Part build a label and pass it to
 * Draw, which estimates the time left from the bytes sent since construction and prints what
 * BarText composes. In mode kOff nothing is drawn, so Finish has no line to end.
 */
#include "cli/progress.h"

#include <unistd.h>

namespace tq780::cli {

Progress::Mode ProgressMode(bool quiet) {
  if (quiet || !::isatty(STDERR_FILENO)) return Progress::Mode::kOff;
  return Progress::Mode::kBar;
}

Progress::Progress(Mode mode, int keys, std::size_t bytes, std::FILE* out)
    : mode_(mode), keys_(keys), bytes_(bytes), out_(out) {}

std::string Progress::BarText(const std::string& what, int n, int parts, std::size_t sent,
                              std::size_t bytes, double secondsLeft) {
  constexpr int kWidth = 30;
  // Part `n` is only about to start, so n - 1 count as done: key 43 of 84 fills 42 * 30 / 84 = 15
  // marks. `n` must stay within 1 to parts + 1, or a width turns negative.
  const int filled = parts > 0 ? (n - 1) * kWidth / parts : 0;
  std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] " + what +
                     ", " + std::to_string(sent) + " of " + std::to_string(bytes) + " bytes";
  if (secondsLeft >= 0)
    text += ", " + std::to_string(static_cast<long>(secondsLeft + 0.5)) + " s left";
  return text;
}

std::string Progress::BarText(int n, int keys, std::size_t sent, std::size_t bytes,
                              double secondsLeft) {
  return BarText("key " + std::to_string(n) + " of " + std::to_string(keys), n, keys, sent, bytes,
                 secondsLeft);
}

void Progress::Draw(const std::string& what, int n, std::size_t sent) {
  double left = -1;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Assumes a steady rate: 200 of 1000 bytes in 10 s leaves 40 s. `sent` must not exceed `bytes_`,
  // as the unsigned difference would wrap.
  if (sent > 0) left = elapsed * static_cast<double>(bytes_ - sent) / static_cast<double>(sent);
  // The escape code erases what a longer earlier text left behind.
  std::fprintf(out_, "\r%s\033[K", BarText(what, n, keys_, sent, bytes_, left).c_str());
  std::fflush(out_);
  drawn_ = true;
}

void Progress::Key(int n, std::size_t sent) {
  if (mode_ == Mode::kOff) return;
  Draw("key " + std::to_string(n) + " of " + std::to_string(keys_), n, sent);
}

void Progress::Part(int n, const std::string& what, std::size_t sent) {
  if (mode_ == Mode::kOff) return;
  Draw(what + " (" + std::to_string(n) + " of " + std::to_string(keys_) + ")", n, sent);
}

void Progress::Finish() {
  if (drawn_) std::fputc('\n', out_);
  // Keeps the destructor from adding a second newline after an explicit Finish.
  drawn_ = false;
}

}  // namespace tq780::cli
