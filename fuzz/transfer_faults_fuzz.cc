// The control's transfer and the download of a layout (.bin, .toml) under fault rules, by
// either retry rule: the input is a TQ780_SIM_FAULTS value, a line end, then the layout's
// settings and keys. Through the port driver the simulated keyboard counts its attempts anew
// for every connection, or over all of them while the keyboard is held; on a session (tq780,
// the console) over the whole download. Whatever the faults, a download reported done leaves
// the keyboard's memory exactly as the same download without faults does.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/port_transfer.h"
#include "device/sim_controller.h"
#include "fuzz/fuzz_port.h"
#include "fuzz/fuzz_support.h"
#include "keyboard/download.h"
#include "keyboard/keyboard_types.h"
#include "keyboard/session_transport.h"
#include "layout/download.h"
#include "layout/layout.h"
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
  // The keyboard held, as the port driver's LNK_Hold keeps it: one keyboard, and one count
  // of attempts, over all the connections until Unhold.
  bool Hold(std::string*) override {
    NewKeyboard();
    held_ = true;
    return true;
  }
  void Unhold() override {
    held_ = false;
    EndKeyboard();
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
  bool held = false;               // the keyboard held, as the tool holds it
  bool session = false;            // the console's rule on a session, as tq780 sends it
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
  job.session = (flags & 128) != 0;
  while (job.keys.size() < 6 && !in.empty()) {
    layout::KeyDownload key;
    key.key = 1 + in.Next().value_or(0) % kKeyCount;
    const int count = in.Next().value_or(0) % 10;
    for (int i = 0; i < count && !in.empty(); ++i) key.codes.push_back(*in.Next());
    job.keys.push_back(key);
  }
  return job;
}

keyboard::DownloadPlan Plan(const Job& job) {
  keyboard::DownloadPlan plan;
  const layout::Settings& s = job.settings;
  if (s.buzzer)
    plan.settings.push_back({"buzzer", kSettingBuzzer, keyboard::OnOffValue(*s.buzzer)});
  if (s.delay) plan.settings.push_back({"delay", kSettingDelay, *s.delay});
  if (s.type && job.table) {
    plan.type = keyboard::TypeStep{"", keyboard::KeyboardTypeNumber(static_cast<int>(*s.type) + 1),
                                   *job.table};
  }
  plan.beforeKeys = {keyboard::kMousePortOff};
  plan.afterKeys = {keyboard::kMousePortOn};
  for (const layout::KeyDownload& key : job.keys) plan.keys.push_back(key.key);
  plan.packets = [&job](int n) {
    Bytes out;
    for (const layout::KeyDownload& key : job.keys) {
      if (key.key != n) continue;
      const std::vector<std::int16_t> codes(key.codes.begin(), key.codes.end());
      const Bytes p =
          MakeKeyCodePackets(n, codes, static_cast<int>(codes.size()), EndRule::kControl);
      out.insert(out.end(), p.begin(), p.end());
    }
    return out;
  };
  return plan;
}

// Every transfer of the job in turn through the port driver, up to the first that fails;
// true when all went through.
bool Run(const Job& job, SimDriver& driver) {
  if (job.typematic && !control::SendOverPort(driver, job.typematic->data(), job.typematic->size()))
    return false;
  if (job.scanCodeEnable) {
    const Bytes frame = MakeChecksumCommandFrame(1, kSettingScanCodeEnable, 0);
    if (!control::SendOverPort(driver, frame.data(), frame.size())) return false;
  }
  if (job.held) driver.Hold(nullptr);
  control::DriverPort port(driver);
  keyboard::RestartTransport transport(port);
  const bool ok = keyboard::SendDownload(transport, Plan(job)).ok();
  if (job.held) driver.Unhold();
  return ok;
}

// The download on a session of its own, as tq780 sends it.
bool RunOnSession(const Job& job, const sim::Faults& faults, sim::Memory* memory) {
  sim::SimController controller(
      std::make_unique<sim::SimKeyboard>(sim::NewKeyboardMemory(), "", faults), "");
  ByteLink link(controller);
  keyboard::Session session(link);
  session.EndEarly({});
  keyboard::SessionTransport transport(session);
  const bool ok = keyboard::SendDownload(transport, Plan(job)).ok();
  *memory = controller.keyboard().memory();
  return ok;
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

  if (job.session) {
    sim::Memory clean, faulty;
    FUZZ_CHECK(RunOnSession(job, sim::Faults{}, &clean));
    if (RunOnSession(job, *faults, &faulty)) FUZZ_CHECK(faulty == clean);
    return 0;
  }
  SimDriver clean{sim::Faults{}};
  FUZZ_CHECK(Run(job, clean));
  SimDriver faulty{*faults};
  if (Run(job, faulty)) FUZZ_CHECK(faulty.memory() == clean.memory());
  return 0;
}
