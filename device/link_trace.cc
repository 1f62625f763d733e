#include "device/link_trace.h"

#include <cstdlib>

namespace tq780 {

TracePath TracePathFromEnv() {
  if (const char* t = std::getenv("TQ780_TRACE"); t && *t) return {t, "TQ780_TRACE"};
  if (const char* t = std::getenv("TQ780_SIM_TRACE"); t && *t) return {t, "TQ780_SIM_TRACE"};
  return {};
}

TraceFile::TraceFile(const std::string& path) {
  if (!path.empty()) file_ = std::fopen(path.c_str(), "a");
}

TraceFile::~TraceFile() {
  if (file_) std::fclose(file_);
}

void TraceFile::Write(const char* kind, std::uint8_t b) {
  if (!file_) return;
  std::fprintf(file_, "%s %02X\n", kind, b);
  // Flushed line by line: the record is most wanted when the program did not end well.
  std::fflush(file_);
}

void TracingPort::WriteCommand(std::uint8_t b) {
  trace_.Write("cc", b);
  port_->WriteCommand(b);
}

void TracingPort::WriteData(std::uint8_t b) {
  trace_.Write("tx", b);
  watch_.Sent(b);
  port_->WriteData(b);
}

std::uint8_t TracingPort::ReadData() {
  const std::uint8_t b = port_->ReadData();
  trace_.Write("rx", b);
  watch_.Answered();
  return b;
}

void TracingPort::HoldInterrupts() {
  watch_.Held();
  // What came in since the last exchange reaches the system here, before our byte goes out.
  port_->HoldInterrupts();
  NoteRestart(Restart::kBeforeWrite);
}

void TracingPort::NoteRestart(Restart when) {
  if (!restartSeen_ || !*restartSeen_) return;
  *restartSeen_ = false;
  restart_ = when;  // after the reply wins: the byte was lost too
}

ControllerPort::Restart TracingPort::TakeRestartSeen() {
  const Restart seen = restart_;
  restart_ = Restart::kNone;
  return seen != Restart::kNone ? seen : port_->TakeRestartSeen();
}

void TracingPort::ReleaseInterrupts() {
  port_->ReleaseInterrupts();
  NoteRestart(Restart::kAfterReply);
  std::uint8_t b = 0;
  if (watch_.Released(&b)) trace_.Write("to", b);
}

}  // namespace tq780
