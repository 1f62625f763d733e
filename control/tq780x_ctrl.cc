/*
 * Holds a table of codes for each key in memory and carries it, along with single settings, to the
 * keyboard through the port driver. Edits go to the current key and stay in memory until Program
 * turns the table into packets and downloads them. Captured keystrokes take the same way into the
 * table as codes added by the host: both end in AddKeyCode. Settings and command frames go out
 * through Send and the virtual SendBytes, while Program, DirectIOCtrl and MouseEnable use the
 * driver by other ways.
 */
#include "control/tq780x_ctrl.h"

#include <algorithm>

#include "control/dialogs.h"
#include "control/keystroke_translation.h"
#include "control/port_transfer.h"
#include "keyboard/download.h"
#include "keyboard/given.h"
#include "keyboard/ledger.h"
#include "keyboard/operations.h"

namespace tq780::control {

CTQ780XCtrl::CTQ780XCtrl(PortDriver& driver)
    : capture_([this](const Keystroke& k) {
        const CallbackScope scope(*this);
        TranslateKeystroke(k.virtual_key, k.repeat, k.flags);
      }),
      driver_(driver) {
  key_ = 1;
  RemoveAll();
}

// capture_ goes with the control and removes its hook; nothing more reaches a control that
// is going.
CTQ780XCtrl::~CTQ780XCtrl() = default;

// Takes any number, even one outside the table. The members that work on the current key check it
// themselves, so with key 0 AddKeyCode returns false and GetKeyCode returns 0.
void CTQ780XCtrl::SetKey(std::int16_t key) {
  key_ = key;
  SetModifiedFlag();
}

bool CTQ780XCtrl::SetDelayTime(std::int16_t value) {
  delayTime_ = value;
  // A value above 63 is kept but not sent, and counts as taken: 64 returns true without opening
  // the port. A value that is sent stays in the property even when the send fails.
  const bool taken = value > 63 || Send(MakeSettingPacket(kSettingDelay, value));
  SetModifiedFlag();
  return taken;
}

bool CTQ780XCtrl::SetBuzzer(bool on) {
  buzzer_ = on ? 1 : 0;
  const bool taken = Send(MakeSettingPacket(kSettingBuzzer, keyboard::OnOffValue(on)));
  SetModifiedFlag();
  return taken;
}

void CTQ780XCtrl::SetScanCodeEnable(bool on) {
  scanCodeEnable_ = on ? 1 : 0;
  // After a failed send the property becomes the opposite of the request, whatever it was before:
  // a failed switch to false reads back as true.
  if (!SendCodePack(on ? 1 : 0, kSettingScanCodeEnable, 0)) scanCodeEnable_ = on ? 0 : 1;
}

void CTQ780XCtrl::SetCapKeyData(bool on) { capture_.Set(on); }

void CTQ780XCtrl::TranslateKeystroke(int virtualKey, int repeatCount, std::uint32_t flags) {
  // The translation's bytes go through AddKeyCode, so KeyCodeEvent fires for each of them.
  struct Output : KeystrokeOutput {
    explicit Output(CTQ780XCtrl& c) : control(c) {}
    void OnVirtualKey(int vk) override {
      control.FireEvent(kOnVirtualKey, static_cast<std::int16_t>(vk));
    }
    // The result is dropped, so once the key is full further bytes still fire the event but are
    // not stored.
    void AddKeyCode(int code) override { control.AddKeyCode(static_cast<std::int16_t>(code)); }
    CTQ780XCtrl& control;
  } output(*this);
  // The qualifier is needed: inside the class the plain name finds the member, which would call
  // itself without end.
  tq780::TranslateKeystroke(output, virtualKey, repeatCount, flags);
}

void CTQ780XCtrl::SetMSRCountry(std::int16_t country) {
  Send(MakeSettingPacket(kSettingKeyboardType, country));
  SetModifiedFlag();
}

bool CTQ780XCtrl::Program(std::int16_t key) {
  keyboard::DownloadPlan plan;
  if (key == 0) {
    for (int n = 1; n <= kKeyCount; ++n) plan.keys.push_back(n);
    plan.keysInOneUnit = true;  // every key in one buffer, restarted as a whole
  } else if (IsKeyNumber(key)) {
    plan.keys.push_back(key);
  } else {
    return false;
  }
  // The plan counts keys from 1 and BuildKeyPackets from 0, so key 5 is built as index 4.
  plan.packets = [this](int n) {
    Bytes packets;
    BuildKeyPackets(n - 1, packets);
    return packets;
  };
  DriverPort port(driver_);
  keyboard::RestartTransport transport(port);
  const keyboard::DownloadVerdict sent = keyboard::SendDownload(transport, plan);
  RecordProgram(plan, sent);
  return sent.ok();
}

void CTQ780XCtrl::RecordProgram(const keyboard::DownloadPlan& plan,
                                const keyboard::DownloadVerdict& sent) const {
  // A port that could not be had was sent nothing.
  if (sent.verdict.result == keyboard::Result::kPortError) return;
  const std::string link = driver_.LedgerLink();
  if (link.empty()) return;
  std::vector<keyboard::GivenKey> given;
  for (const int n : plan.keys) {
    const KeyRecord& k = Record(n);
    keyboard::GivenKey g{n, {}};
    // A cell holds 16 bits, so a code of 0x011C enters the digest as 1C.
    for (int j = 0; j < k.count; ++j)  // the low byte is what is sent
      g.codes.push_back(static_cast<std::uint8_t>(k.cells[static_cast<std::size_t>(j)] & 0xFF));
    given.push_back(std::move(g));
  }
  // The control cannot tell its host of a ledger that was not written: Program's own result
  // is what the host shows.
  keyboard::RecordDownload(link, "", keyboard::Sha256Hex(keyboard::GivenText({}, given)), plan.keys,
                           sent.ok() ? "ok" : "not accepted by the keyboard");
}

void CTQ780XCtrl::ResetKey(std::int16_t key) {
  // Only the count is cleared. Old cells stay behind it, and readers must stop at the count.
  if (IsKeyNumber(key)) Record(key).count = 0;
}

void CTQ780XCtrl::RemoveAll() {
  for (KeyRecord& k : keys_) k.count = 0;
}

bool CTQ780XCtrl::Copy(std::int16_t sourKey, std::int16_t destKey) {
  if (!IsKeyNumber(sourKey) || !IsKeyNumber(destKey)) return false;
  // Returning here also keeps std::copy_n from being given overlapping ranges.
  if (sourKey == destKey) return true;
  const KeyRecord& source = Record(sourKey);
  KeyRecord& dest = Record(destKey);
  std::copy_n(source.cells.begin(), source.count, dest.cells.begin());
  dest.count = source.count;
  return true;
}

bool CTQ780XCtrl::AddKeyCode(std::int16_t code) {
  FireEvent(kKeyCodeEvent, code);
  // The event handler may have changed `Key` or the key: look only now.
  if (!IsKeyNumber(key_)) return false;
  KeyRecord& k = Record(key_);
  // This check keeps the count within the cells, which Copy and the packet building rely on.
  if (k.count >= kMaxCodes) return false;
  k.cells[static_cast<std::size_t>(k.count)] = code;
  ++k.count;
  return true;
}

std::int16_t CTQ780XCtrl::GetKeyCode(std::int16_t index) const {
  if (!IsKeyNumber(key_)) return 0;
  const KeyRecord& k = Record(key_);
  // A stored code of 0 gives the same result as a bad index; GetKeyCodeLen tells them apart.
  if (index < 0 || index >= k.count) return 0;
  return k.cells[static_cast<std::size_t>(index)];
}

std::int16_t CTQ780XCtrl::GetKeyCodeLen() const {
  return IsKeyNumber(key_) ? static_cast<std::int16_t>(Record(key_).count) : 0;
}

bool CTQ780XCtrl::SendCodePack(std::int16_t code1, std::int16_t code2, std::int16_t code3) {
  return Send(MakeChecksumCommandFrame(code1, code2, code3));
}

bool CTQ780XCtrl::SetSpeed(std::int16_t delay, std::int16_t repeat) {
  return Send(MakeTypematicCommand(delay, repeat));
}

bool CTQ780XCtrl::DirectIOCtrl(std::int16_t code) {
  if (!driver_.Open()) return false;
  // One byte, tried once: 0x1FF goes out as FF, and a refusal is returned rather than repeated.
  const int r = driver_.Command(static_cast<unsigned char>(code & 0xFF));
  driver_.Close();
  return r != 0;
}

void CTQ780XCtrl::MouseEnable(bool flag) { SwitchMousePort(driver_, flag); }

void CTQ780XCtrl::AboutBox() { ShowAboutBox(nullptr); }

int CTQ780XCtrl::BuildKeyPackets(int i, Bytes& buffer) {
  if (i < 0 || i >= kKeyCount) return 0;
  const KeyRecord& k = keys_[static_cast<std::size_t>(i)];
  // An empty key still gives its end packet of 5 bytes; three codes give 4 packets, 20 bytes.
  const Bytes packets = MakeKeyCodePackets(i + 1, k.cells, k.count, EndRule::kControl);
  buffer.insert(buffer.end(), packets.begin(), packets.end());
  return static_cast<int>(packets.size());
}

bool CTQ780XCtrl::SendBytes(const std::uint8_t* buffer, std::size_t length) {
  return SendOverPort(driver_, buffer, length);
}

void CTQ780XCtrl::OnDraw(DrawContext& dc, const Rect& bounds) {
  // The background must come first, or it would cover the ellipse.
  dc.FillRect(bounds, StockBrush::kWhite);
  dc.Ellipse(bounds);
}

void CTQ780XCtrl::DoPropExchange(PropExchange& px) {
  ExchangeVersion(px, kVersion);
  ControlBase::DoPropExchange(px);
}

}  // namespace tq780::control
