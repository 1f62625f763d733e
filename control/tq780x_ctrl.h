// The keyboard control: a key table of 84 keys of up to 64 codes, the current key, the
// settings it sends, and the members that edit, download and send them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "control/control_base.h"
#include "control/key_capture.h"
#include "control/port_driver.h"
#include "control/port_transfer.h"
#include "keyboard/download.h"
#include "protocol/frames.h"

namespace tq780::control {

// Dispatch identifiers of the events.
inline constexpr int kKeyCodeEvent = 1;
inline constexpr int kOnVirtualKey = 2;

class CTQ780XCtrl : public ControlBase {
 public:
  static constexpr std::uint32_t kVersion = 0x00010000;
  // Recompose on resize, cannot link inside, inside-out, activate when visible, invisible
  // at run time, set client site first.
  static constexpr std::uint32_t kMiscStatus = 0x1 | 0x10 | 0x80 | 0x100 | 0x400 | 0x20000;
  // The limits of a transfer (control/port_transfer.h).
  static constexpr int kMaxRefusals = control::kMaxRefusals;
  static constexpr int kMaxRefusalsInARow = control::kMaxRefusalsInARow;

  explicit CTQ780XCtrl(PortDriver& driver = LnkDriver());
  ~CTQ780XCtrl() override;
  CTQ780XCtrl(const CTQ780XCtrl&) = delete;
  CTQ780XCtrl& operator=(const CTQ780XCtrl&) = delete;

  // Properties.
  std::int16_t GetKey() const { return key_; }
  void SetKey(std::int16_t key);
  std::int16_t GetDelayTime() const { return delayTime_; }
  // The settings are sent at once; false when the keyboard did not take one.
  bool SetDelayTime(std::int16_t value);
  bool GetBuzzer() const { return buzzer_ != 0; }
  bool SetBuzzer(bool on);
  bool GetScanCodeEnable() const { return scanCodeEnable_ != 0; }
  void SetScanCodeEnable(bool on);
  bool GetCapKeyData() const { return capture_.IsOn(); }
  void SetCapKeyData(bool on);
  void SetMSRCountry(std::int16_t country);  // write only: sent, not kept

  // Methods.
  bool Program(std::int16_t key);
  void ResetKey(std::int16_t key);
  void RemoveAll();
  bool Copy(std::int16_t sourKey, std::int16_t destKey);
  bool AddKeyCode(std::int16_t code);
  std::int16_t GetKeyCode(std::int16_t index) const;
  std::int16_t GetKeyCodeLen() const;
  bool SendCodePack(std::int16_t code1, std::int16_t code2, std::int16_t code3);
  bool SetSpeed(std::int16_t delay, std::int16_t repeat);
  bool DirectIOCtrl(std::int16_t code);
  void MouseEnable(bool flag);
  void AboutBox();

  // Own virtual operations.
  // Appends the key-code packets of key index i (0..83) to `buffer`; the bytes written.
  virtual int BuildKeyPackets(int i, Bytes& buffer);
  // Sends the buffer over one port connection; true when every byte was accepted.
  virtual bool SendBytes(const std::uint8_t* buffer, std::size_t length);
  // Turns one keystroke seen by the keyboard hook into set-2 codes for AddKeyCode, firing
  // OnVirtualKey at a fresh press. `flags` is the keystroke flags word.
  virtual void TranslateKeystroke(int virtualKey, int repeatCount, std::uint32_t flags);

  void OnDraw(DrawContext& dc, const Rect& bounds) override;
  void DoPropExchange(PropExchange& px) override;
  std::uint32_t GetControlFlags() const override {
    return ControlBase::GetControlFlags() | kWindowlessActivate;
  }

 private:
  struct KeyRecord {
    std::int32_t count = 0;
    std::array<std::int16_t, kMaxCodes> cells{};
  };

  static bool IsKeyNumber(int key) { return key >= 1 && key <= kKeyCount; }
  KeyRecord& Record(int key) { return keys_[static_cast<std::size_t>(key - 1)]; }
  const KeyRecord& Record(int key) const { return keys_[static_cast<std::size_t>(key - 1)]; }
  bool Send(const Bytes& bytes) { return SendBytes(bytes.data(), bytes.size()); }
  // A download by Program in the ledger: the key or every key, as sent.
  void RecordProgram(const keyboard::DownloadPlan& plan,
                     const keyboard::DownloadVerdict& sent) const;

  std::array<KeyRecord, kKeyCount> keys_;
  std::int16_t key_ = 1;
  std::int16_t delayTime_ = 0;
  std::int32_t buzzer_ = 0;
  std::int32_t scanCodeEnable_ = 0;
  KeyCapture capture_;  // the keyboard hook while capture is on
  PortDriver& driver_;
};

}  // namespace tq780::control
