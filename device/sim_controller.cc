#include "device/sim_controller.h"

namespace tq780::sim {
namespace {

// Status reads before a reply reaches the output buffer: the keyboard answers a little
// after the byte went out, as a real one does (a few milliseconds there).
constexpr int kReplyDelay = 2;
constexpr int kSelfTestDelay = 8;  // the AA after a reset comes later still

}  // namespace

SimController::SimController(std::unique_ptr<SimKeyboard> keyboard, const std::string& tracePath)
    : keyboard_(std::move(keyboard)), trace_(tracePath) {}

SimController::~SimController() { Close(); }

void SimController::Trace(const char* kind, std::uint8_t b) { trace_.Write(kind, b); }

bool SimController::Open(std::string* error) {
  const std::string& path = keyboard_->statePath();
  if (path.empty()) return true;
  std::string why;
  if (!lock_.Acquire(StateLockPath(path), "the simulated keyboard " + path, &why)) {
    if (error) *error = why;
    return false;
  }
  // A file that cannot be read now (it was checked when the link was made) leaves the memory
  // in hand; keeping what is accepted then fails, and the keyboard says so and refuses.
  int journaled = 0;
  if (auto memory = LoadMemory(path, &why, &journaled)) {
    keyboard_->Reload(std::move(*memory), journaled);
    keyboard_->Fold();  // what a killed program journaled
  }
  return true;
}

// The state file is whole again before the next program may read it.
void SimController::Close() {
  if (!lock_.held()) return;
  keyboard_->Fold();
  lock_.Release();
}

void SimController::Queue(std::uint8_t b, int delay) { pending_.push_back({b, delay}); }

void SimController::Tick() {
  if (inputBusy_ > 0) --inputBusy_;
  if (!pending_.empty()) {
    if (pending_.front().delay > 0) --pending_.front().delay;
    if (pending_.front().delay <= 0 && !outputFull_) {
      dataRegister_ = pending_.front().byte;
      outputFull_ = true;
      pending_.pop_front();
    }
  }
}

void SimController::RunHandler() {
  if (held_ || !outputFull_) return;
  handled_.push_back(dataRegister_);  // the data register keeps the byte
  outputFull_ = false;
}

std::uint8_t SimController::ReadStatus() {
  Tick();
  RunHandler();
  return static_cast<std::uint8_t>((outputFull_ ? kStatusOutputFull : 0) |
                                   (inputBusy_ > 0 ? kStatusInputFull : 0));
}

bool SimController::WaitStatus(std::uint8_t mask, std::uint8_t want, long reads) {
  for (long i = 0; i < reads; ++i) {
    if ((ReadStatus() & mask) == want) return true;
    // Nothing left to arrive and the controller idle: the status stays as it is for the
    // remaining reads, so they need not be made.
    if (pending_.empty() && inputBusy_ == 0) return false;
  }
  return false;
}

void SimController::WriteCommand(std::uint8_t b) {
  Trace("cc", b);
  inputBusy_ = 1;
  switch (b) {
    case 0xD1:  // the next data byte is the controller's output port
      nextToOutputPort_ = true;
      break;
    case 0xD0:  // read the output port into the output buffer
      Queue(outputPort_, 1);
      break;
    case 0xA7:
      keyboard_->SetMousePort(false);
      break;
    case 0xA8:
      keyboard_->SetMousePort(true);
      break;
    default:
      break;
  }
}

void SimController::WriteData(std::uint8_t b) {
  inputBusy_ = 1;
  watch_.Sent(b);
  if (nextToOutputPort_) {
    nextToOutputPort_ = false;
    outputPort_ = b;
    Trace("op", b);
    return;
  }
  Trace("tx", b);
  const std::vector<std::uint8_t> reply = keyboard_->Receive(b);
  for (std::size_t i = 0; i < reply.size(); ++i) {
    Trace("rx", reply[i]);
    Queue(reply[i], i == 0 ? kReplyDelay : kSelfTestDelay);
  }
}

std::uint8_t SimController::ReadData() {
  watch_.Answered();
  outputFull_ = false;
  return dataRegister_;
}

void SimController::HoldInterrupts() {
  // Time passes between exchanges: what the keyboard still had to send after the last one
  // (the self-test code that follows a reset's acknowledge) has reached the system's handler
  // before this exchange begins, and is not read as its reply.
  if (!held_) {
    while (!pending_.empty()) {
      pending_.front().delay = 0;
      Tick();
      RunHandler();
    }
  }
  held_ = true;
  watch_.Held();
}

void SimController::ReleaseInterrupts() {
  held_ = false;
  RunHandler();
  std::uint8_t b = 0;
  if (watch_.Released(&b)) Trace("to", b);
}

void SimController::Type(std::uint8_t set1Byte) {
  Queue(set1Byte, 0);
  Tick();
  RunHandler();
}

std::deque<std::uint8_t> SimController::TakeHandled() {
  std::deque<std::uint8_t> out;
  out.swap(handled_);
  return out;
}

}  // namespace tq780::sim
