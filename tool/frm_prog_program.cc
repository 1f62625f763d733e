// What the window sends to the keyboard and how it checks it: the download with its
// progress bar and the buzzer and speed options.
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <thread>

#include "layout/grid.h"
#include "protocol/stop_signals.h"
#include "tool/control_entry.h"
#include "tool/frm_prog.h"
#include "tool/key_button.h"
#include "tool/link_hold.h"
#include "tool/string_table.h"

namespace tq780::tool {

namespace {

// The download holds the window's thread: the bar is painted at once, and what else waits
// to be drawn is drawn between keys. The operator's clicks and keys wait until it has ended.
void ShowProgress(QProgressBar* bar) {
  bar->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void FrmProg::ConnectProgramming() {
  // clicked comes after the toggle has been pressed in.
  connect(c_.chkProg, &QToolButton::clicked, this, &FrmProg::chkProg_Click);
  connect(c_.cmdProgram, &QToolButton::clicked, this, &FrmProg::Program);
}

void FrmProg::chkProg_Click() { Program(); }

void FrmProg::Program() {
  UpdateKeyId();
  if (!c_.chkProg->isChecked()) return;
  // The whole download is one unit on the keyboard; held by another program, nothing is sent.
  // Waiting for it, the window goes on painting; the operator's input waits with it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LinkHold hold;
  if (QString why; !TakeHold(&hold, &why)) {
    QApplication::restoreOverrideCursor();
    // Who has the keyboard comes first: the connector is not what is wrong.
    dialogs_.Ask(this, ResText(100), why.isEmpty() ? ResText(122) : why + "\n\n" + ResText(122),
                 QMessageBox::Ok, QMessageBox::Warning);
    c_.chkProg->setChecked(false);
    return;
  }
  control_->MouseEnable(false);
  c_.chkEdit->setChecked(false);  // capture off
  c_.chkTest->setChecked(false);

  bool result = false;
  int failed_key = 0;  // the first key the keyboard did not take
  int taken = 0;       // keys it took
  // The keyboard's answer to the byte that key was given up on, read before anything else
  // is sent.
  std::optional<int> failed_reply;
  const auto send = [&](const layout::KeyDownload& step) {
    const bool ok = ProgramKey(step);
    if (ok) {
      ++taken;
    } else if (failed_key == 0) {
      failed_key = step.key;
      failed_reply = hold.LastReply();
    }
    return ok;
  };
  if (control_->Key() != 0) {
    // The selected key and every button of its block, in index order. Each of them must
    // have been taken for the download to count as done.
    c_.prbProg->setValue(c_.prbProg->maximum());
    bool programmed = false;
    bool all_taken = true;
    for (const layout::KeyDownload& step : layout::DownloadKeys(keys_.table(), {control_->Key()})) {
      if (StopSignal() != 0) break;
      ShowProgress(c_.prbProg);
      all_taken = send(step) && all_taken;
      programmed = true;
    }
    result = programmed && all_taken;
    c_.prbProg->setValue(0);
  } else {
    int index = 0;
    const std::vector<layout::KeyDownload> steps = layout::DownloadAll(keys_.table());
    for (; index < kKeyCount; ++index) {
      // Asked to end (SIGTERM): the key in hand is done, the rest is not sent.
      if (StopSignal() != 0) break;
      c_.prbProg->setValue(index);
      ShowProgress(c_.prbProg);
      result = send(steps[index]);
      if (!result) break;
    }
    // After a refused key the bar stays at its index.
    if (index == kKeyCount) c_.prbProg->setValue(0);
  }

  QApplication::restoreOverrideCursor();
  control_->MouseEnable(true);
  hold.Release();
  if (const int sig = StopSignal(); sig != 0) {
    // The mouse port is on again; nobody is there to read a message.
    c_.chkProg->setChecked(false);
    std::fprintf(stderr, "tq780pro: stopped by signal %d during a download\n", sig);
    QCoreApplication::exit(StopExitStatus(sig));
    return;
  }
  QString message = ResText(result ? 121 : 122);
  if (!result && failed_key > 0) {
    message += QStringLiteral("\n\n") + ResText(154).arg(failed_key);
    if (taken == 0) message += QStringLiteral("\n") + ResText(155);
    // Silence is a keyboard that is not there; a refusal is one that is there.
    if (failed_reply && *failed_reply < 0) {
      message += QStringLiteral("\n") + ResText(158);
    } else if (failed_reply && *failed_reply != 0xFA) {
      const QString hex = QString::number(*failed_reply, 16).toUpper().rightJustified(2, '0');
      message += QStringLiteral("\n") + ResText(159).arg(hex);
    }
  }
  dialogs_.Ask(this, ResText(100), message, QMessageBox::Ok, QMessageBox::Warning);
  // Nothing of the key table changed: a download is no reason to ask for a save.
  c_.chkProg->setChecked(false);
}

bool FrmProg::TakeHold(LinkHold* hold, QString* why) {
  // The driver waits for another program's hold to end: on a thread of its own, while the
  // window's events (its painting) go on, and the operator's clicks and keys wait.
  QEventLoop waiting;
  bool taken = false;
  std::thread taker([&] {
    taken = hold->Take(why);
    QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
  });
  waiting.exec(QEventLoop::ExcludeUserInputEvents);
  taker.join();
  return taken;
}

bool FrmProg::ProgramKey(const layout::KeyDownload& step) {
  // A button of a block that is not its master goes to the keyboard empty: the master
  // carries the block's codes. The control sends what it holds.
  if (!step.emptied) return control_->Program(step.key);
  control_->ResetKey(step.key);
  const bool taken = control_->Program(step.key);
  // A download changes nothing in the table: the control holds the key's codes again, for
  // the day its block is split.
  GiveCodes(step.key - 1, keys_.key(step.key - 1).codes);
  return taken;
}

void FrmProg::chkBuzzer_Click() {
  const bool taken = control_->setBuzzer(c_.chkBuzzer->isChecked());
  if (!taken) {
    // The box shows what the keyboard has, as it did before the click.
    const QSignalBlocker quiet(c_.chkBuzzer);
    c_.chkBuzzer->setChecked(!c_.chkBuzzer->isChecked());
    SettingRefused();
    return;
  }
  buzzer_given_ = c_.chkBuzzer->isChecked();
  keys_.SetBuzzer(buzzer_given_);  // kept in the key table
}

void FrmProg::sidSpeed_Change() {
  const int speed = c_.sidSpeed->value();
  const bool taken = control_->setDelayTime(63 - speed);
  if (!taken) {
    const QSignalBlocker quiet(c_.sidSpeed);
    c_.sidSpeed->setValue(speed_taken_);
    SettingRefused();
    return;
  }
  speed_taken_ = speed;
  keys_.SetSpeed(speed);
}

void FrmProg::SettingRefused() {
  // Why: another program has the keyboard, or the link cannot be opened, as the driver
  // says; else the keyboard itself did not take it.
  // The keyboard's answer to the setting's last byte, read before anything else is sent.
  const auto last_reply = ControlFunction<std::int32_t (*)()>("TQX_LastReply");
  const std::int32_t reply = last_reply ? last_reply() : 0;
  LinkHold probe;
  QString why;
  if (TakeHold(&probe, &why) || why.isEmpty()) why = ResText(reply < 0 ? 158 : 163);
  probe.Release();
  dialogs_.Ask(this, ResText(100), ResText(156) + QStringLiteral("\n\n") + why, QMessageBox::Ok,
               QMessageBox::Warning);
}

}  // namespace tq780::tool
