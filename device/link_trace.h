// The record of what went over a link, one line per event: "cc XX" a controller command,
// "tx XX" a byte for the keyboard, "op XX" a byte the controller kept as its output port,
// "rx XX" the keyboard's answer, "to XX" a reply to XX that never came in time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "protocol/controller_port.h"

namespace tq780 {

// The trace file and the variable that named it: TQ780_TRACE, else its older name
// TQ780_SIM_TRACE; an empty path when neither is set.
struct TracePath {
  std::string path;
  const char* variable = "TQ780_TRACE";
};
TracePath TracePathFromEnv();

// Opens the trace for appending, made when missing, never through a link and only in a folder
// that is this user's or root's (sticky when everyone may write to it), so that a trace named
// in a user's environment cannot make root create or append to a file of its choosing. Null
// with the reason ("cannot open PATH: ...") in `error`.
std::FILE* OpenTrace(const std::string& path, std::string* error);

class TraceFile {
 public:
  explicit TraceFile(const std::string& path);  // empty: no trace
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void Write(const char* kind, std::uint8_t b);

 private:
  std::FILE* file_ = nullptr;
};

// Notes the reply waits of one exchange: a byte written while the handler is held off and
// not followed by a read of the data port before release is a reply that never came.
class ReplyWatch {
 public:
  void Held() { held_ = true, sent_ = false, answered_ = false; }
  void Sent(std::uint8_t b) {
    if (held_) sent_ = true, answered_ = false, byte_ = b;
  }
  void Answered() { answered_ = true; }
  // True (with the byte) when the wait ran out.
  bool Released(std::uint8_t* byte) {
    const bool timedOut = held_ && sent_ && !answered_;
    held_ = sent_ = false;
    *byte = byte_;
    return timedOut;
  }

 private:
  bool held_ = false, sent_ = false, answered_ = false;
  std::uint8_t byte_ = 0;
};

// Any port with its events written to a trace.
class TracingPort : public ControllerPort {
 public:
  TracingPort(std::unique_ptr<ControllerPort> port, const std::string& tracePath)
      : port_(std::move(port)), trace_(tracePath) {}

  std::uint8_t ReadStatus() override { return port_->ReadStatus(); }
  bool WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) override {
    return port_->WaitStatus(mask, want, reads);
  }
  void WriteCommand(std::uint8_t b) override;
  void WriteData(std::uint8_t b) override;
  std::uint8_t ReadData() override;
  void HoldInterrupts() override;
  void ReleaseInterrupts() override;
  void Pause(int counts) override { port_->Pause(counts); }
  bool Open(std::string* error) override {
    if (restartSeen_) *restartSeen_ = false;  // what came before the borrow is no transfer's
    restart_ = Restart::kNone;
    return port_->Open(error);
  }
  void Close() override { port_->Close(); }
  Restart TakeRestartSeen() override;

  // Set by whoever sees the bytes the system got (a real port's bytes passed on) when the
  // keyboard sent its self-test code on its own.
  void WatchRestarts(std::shared_ptr<bool> seen) { restartSeen_ = std::move(seen); }

  ControllerPort& inner() { return *port_; }

 private:
  void NoteRestart(Restart when);

  std::unique_ptr<ControllerPort> port_;
  std::shared_ptr<bool> restartSeen_;
  Restart restart_ = Restart::kNone;  // of the exchange under way
  TraceFile trace_;
  ReplyWatch watch_;
};

}  // namespace tq780
