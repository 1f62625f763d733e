#include "device/link_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "device/trusted_folder.h"

namespace tq780 {

// A variable that is set but empty counts as unset, so the search falls through to the next.
TracePath TracePathFromEnv() {
  if (const char* t = std::getenv("TQ780_TRACE"); t && *t) return {t, "TQ780_TRACE"};
  if (const char* t = std::getenv("TQ780_SIM_TRACE"); t && *t) return {t, "TQ780_SIM_TRACE"};
  return {};
}

std::FILE* OpenTrace(const std::string& path, std::string* error) {
  bool refused = false;
  // O_NONBLOCK for the open only: a FIFO without a reader is refused instead of hanging.
  const int fd =
      OpenInTrustedFolder(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666, &refused);
  if (fd < 0) {
    const int err = errno;
    const std::string folder = path.find('/') == std::string::npos
                                   ? "."
                                   : (path.rfind('/') == 0 ? "/" : path.substr(0, path.rfind('/')));
    *error = "cannot open " + path + ": " +
             (refused        ? "its folder " + folder + " is not this user's or root's"
              : err == ELOOP ? std::string("it is a link, which is not followed")
                             : std::string(std::strerror(err)));
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "a");
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    close(fd);
  }
  return file;
}

TraceFile::TraceFile(const std::string& path) {
  std::string ignored;  // the link opened the same trace before, and said why it could not
  if (!path.empty()) file_ = OpenTrace(path, &ignored);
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
