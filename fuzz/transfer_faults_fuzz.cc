// The control's transfer and the download of a layout (.bin, .toml) under fault rules: the
// input is a TQ780_SIM_FAULTS value, a line end, then the layout's settings and keys. The
// simulated keyboard counts its attempts anew for every connection, as the port driver's
// does, or over all the keys when they are held as one unit. Whatever the faults, a download
// reported done leaves the keyboard's memory exactly as the same download without faults does.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/layout_download.h"
#include "control/port_transfer.h"
#include "device/sim_controller.h"
#include "fuzz/fuzz_port.h"
#include "fuzz/fuzz_support.h"
#include "protocol/byte_link.h"
#include "protocol/frames.h"

namespace {

using namespace tq780;

// The port driver over a simulated keyboard of this process: one keyboard per connection,
// over the memory the last one left.
class SimDriver : public control::PortDriver {
 public:
  explicit SimDriver(sim::Faults faults) : faults_(std::move(faults)) {}
  int InstallDriver() override { return 1; }
  int Open() override {
    if (!held_) NewKeyboard();
    return 1;
  }
  int Command(unsigned char b) override {
    const auto reply = ExchangeRaw(*controller_, b);
    return reply && *reply == kAck ? 1 : 0;
  }
  void OutSts(unsigned char b) override { WriteControllerCommand(*controller_, b); }
  void Close() override {
    if (!held_) EndKeyboard();
  }
  // The keys held as one unit, as the port driver's LNK_Hold keeps them: one keyboard, and
  // one count of attempts, over all their connections.
  cli::KeysHold Hold() {
    cli::KeysHold hold;
    hold.take = [this](std::string*) {
      NewKeyboard();
      held_ = true;
      return true;
    };
    hold.release = [this] {
      held_ = false;
      EndKeyboard();
    };
    return hold;
  }
  const sim::Memory& memory() const { return memory_; }

 private:
  void NewKeyboard() {
    controller_ = std::make_unique<sim::SimController>(
        std::make_unique<sim::SimKeyboard>(memory_, "", faults_), "");
  }
  void EndKeyboard() {
    memory_ = controller_->keyboard().memory();
    controller_.reset();
  }

  bool held_ = false;
  sim::Faults faults_;
  sim::Memory memory_ = sim::NewKeyboardMemory();
  std::unique_ptr<sim::SimController> controller_;
};

struct Job {
  layout::Settings settings;
  std::optional<keyboard::CodTable> table;
  std::vector<layout::KeyDownload> keys;
  std::optional<Bytes> typematic;  // SetSpeed's command, a transfer of its own
  bool scanCodeEnable = false;     // ScanCodeEnable's checksum command frame
  bool held = false;               // the keys as one unit, as tq780 and the tool send them
};

Job ReadJob(fuzz::Input& in) {
  Job job;
  const int flags = in.Next().value_or(0);
  const int delay = in.Next().value_or(0) & 63;
  const int type = in.Next().value_or(0) % 4;
  if (flags & 1) job.settings.buzzer = (flags & 2) != 0;
  if (flags & 4) job.settings.delay = delay;
  if (flags & 8) {
    job.settings.type = static_cast<layout::KeyboardType>(type);
    keyboard::CodTable t{};
    for (std::size_t i = 0; i < t.size(); ++i)
      t[i] = static_cast<std::int16_t>((i * 37 + type) & 0xFF);
    job.table = t;
  }
  if (flags & 16) job.typematic = MakeTypematicCommand(delay & 3, delay);
  job.scanCodeEnable = (flags & 32) != 0;
  job.held = (flags & 64) != 0;
  while (job.keys.size() < 6 && !in.empty()) {
    layout::KeyDownload key;
    key.key = 1 + in.Next().value_or(0) % kKeyCount;
    const int count = in.Next().value_or(0) % 10;
    for (int i = 0; i < count && !in.empty(); ++i) key.codes.push_back(*in.Next());
    job.keys.push_back(key);
  }
  return job;
}

// Every transfer of the job in turn, up to the first that fails; true when all went through.
bool Run(const Job& job, SimDriver& driver) {
  if (job.typematic && !control::SendOverPort(driver, job.typematic->data(), job.typematic->size()))
    return false;
  if (job.scanCodeEnable) {
    const Bytes frame = MakeChecksumCommandFrame(1, kSettingScanCodeEnable, 0);
    if (!control::SendOverPort(driver, frame.data(), frame.size())) return false;
  }
  return cli::DownloadLayout(driver, job.settings, job.table, job.keys, {}, {},
                             job.held ? driver.Hold() : cli::KeysHold{})
      .ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::AsText(data, size));
  const std::size_t end = text.find('\n');
  if (end == std::string::npos || end > 64) return 0;
  std::string error;
  const auto faults = sim::ParseFaults(text.substr(0, end), &error);
  if (!faults) return 0;
  fuzz::Input in(data + end + 1, size - end - 1);
  const Job job = ReadJob(in);

  SimDriver clean{sim::Faults{}};
  FUZZ_CHECK(Run(job, clean));
  SimDriver faulty{*faults};
  if (Run(job, faulty)) FUZZ_CHECK(faulty.memory() == clean.memory());
  return 0;
}
