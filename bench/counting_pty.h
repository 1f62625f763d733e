// A pseudo-terminal for benchmarks of the terminal layer: the layer draws into its slave
// side, and a thread of its own reads the master side away and counts the bytes.
#pragma once

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tq780::console {

class CountingPty {
 public:
  CountingPty() {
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
  ~CountingPty() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    close(slave_);
    if (reader_.joinable()) {
      close(master_);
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
}  // namespace tq780::console
