#include "control/key_capture.h"

#include <utility>

namespace tq780 {
namespace {

// One per loaded module; read and written only on the user-interface thread.
KeyCapture* capturing = nullptr;

}  // namespace

KeyCapture::KeyCapture(KeystrokeProc translate) : translate_(std::move(translate)) {}

KeyCapture::~KeyCapture() { Remove(); }

void KeyCapture::Set(bool on) {
  if (on) {
    if (!hook_) hook_ = InstallKeyboardHook([this](const Keystroke& k) { OnKeystroke(k); });
    capturing = this;
    return;
  }
  // The press of a key let go of just before capture ends is recorded already: its break
  // codes belong to the recording too. Handing them on may run a host's handler that turns
  // capture off itself, which removes the hook.
  if (hook_) hook_->HandOnHeld();
  Remove();
}

void KeyCapture::Remove() {
  hook_.reset();
  if (capturing == this) capturing = nullptr;
}

bool KeyCapture::IsCapturing() const { return capturing == this; }

void KeyCapture::OnKeystroke(const Keystroke& stroke) {
  // Every control with capture on has a hook that sees each keystroke; only the capturing
  // control's own hook translates, so that a keystroke is recorded once.
  if (capturing != this) return;
  // The translation may end this control (a host releasing it from an event): call a copy.
  const KeystrokeProc translate = translate_;
  translate(stroke);
}

}  // namespace tq780
