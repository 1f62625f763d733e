// The key test: while the Test toggle is down, the keystrokes that arrive are turned into the
// keyboard's bytes by the control's capture, as a recording is, and checked against the key
// table instead of being stored. The keys are asked for row by row from the top-left key; a
// key turns green when it sent its codes, red when it sent something else.
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/grid.h"
#include "tool/frm_prog.h"
#include "tool/key_button.h"
#include "tool/string_table.h"

namespace tq780::tool {

namespace {

const QColor kNormalBackground(192, 192, 192);
const QColor kRightBackground(96, 208, 96);
const QColor kWrongBackground(232, 80, 80);
// How long a burst waits, while a key of it is still down, for more of it.
constexpr qint64 kHeldGapMs = 3000;

// The button of a test number: test numbers run along the rows, key numbers down the
// columns.
int ButtonOfTestNumber(int test_number) {
  return layout::KeyAt((test_number - 1) % layout::kGridColumns,
                       (test_number - 1) / layout::kGridColumns) -
         1;
}

}  // namespace

void FrmProg::ConnectKeyTest() {
  c_.lblTestCount = new QLabel(this);
  c_.lblTestCount->setObjectName(QStringLiteral("lblTestCount"));
  c_.lblTestCount->setGeometry(c_.prbProg->geometry());
  c_.lblTestCount->setAlignment(Qt::AlignCenter);
  c_.lblTestCount->setAutoFillBackground(true);
  // The count can be copied, for a line's record.
  c_.lblTestCount->setTextInteractionFlags(Qt::TextSelectableByMouse);
  c_.lblTestCount->hide();
  test_quiet_.setSingleShot(true);
  connect(&test_quiet_, &QTimer::timeout, this, &FrmProg::TestQuiet);
  connect(c_.chkTest, &QToolButton::toggled, this, &FrmProg::chkTest_Click);
}

void FrmProg::chkTest_Click() {
  if (c_.chkTest->isChecked()) {
    StartKeyTest();
  } else {
    StopKeyTest();
  }
}

void FrmProg::StartKeyTest() {
  // Keys without codes send nothing to compare; a block is one key, its master's codes.
  std::vector<layout::ExpectedKey> keys;
  std::vector<bool> asked(kKeyCount, false);
  for (int t = 1; t <= kKeyCount; ++t) {
    const int master = keys_.CodeKey(ButtonOfTestNumber(t));
    if (asked[master] || keys_.key(master).codes.empty()) continue;
    asked[master] = true;
    keys.push_back({master + 1, keys_.label(master).toStdString(), keys_.key(master).codes});
  }
  key_test_.emplace(std::move(keys), false);
  test_clock_.start();
  test_held_ = 0;
  test_breaking_ = false;
  test_last_ = 0;
  for (KeyButton* key : c_.chkKey) key->setBackground(kNormalBackground);
  // What arrives is for the test, not for a key's label nor for a key's codes: the editor
  // closes, recording ends, and the toggle takes the focus, as a clicked check box does.
  HideLabelEditor();
  c_.chkEdit->setChecked(false);
  control_->setKey(0);
  control_->setCapKeyData(true);
  c_.txtKeyCode->clear();
  ShowTestResults({});
  c_.lblTestCount->show();
  c_.lblTestCount->raise();
  c_.chkTest->setFocus(Qt::MouseFocusReason);
}

void FrmProg::StopKeyTest() {
  test_quiet_.stop();
  key_test_.reset();
  control_->setCapKeyData(false);
  UpdateKeyId();
  c_.lblTestCount->hide();
  for (KeyButton* key : c_.chkKey) key->setBackground(kNormalBackground);
}

void FrmProg::TestCode(int code) {
  // A click on a key button gives the control a key: what arrives must not be stored in it.
  control_->setKey(0);
  ShowMonitor(code);
  // Time stands still for the check while a key is down, for a while: its release belongs to
  // its press, however slowly the machine delivers it; a string that leaves a key down ends
  // after the longer gap.
  const qint64 now = test_clock_.elapsed();
  const qint64 at = test_held_ > 0 && now - test_last_ < kHeldGapMs ? test_last_ : now;
  test_last_ = at;
  if (code == 0xF0) {
    test_breaking_ = true;
  } else if (code != 0xE0 && code != 0xE1) {  // prefixes are neither press nor release
    test_held_ = test_breaking_ ? std::max(0, test_held_ - 1) : test_held_ + 1;
    test_breaking_ = false;
  }
  ShowTestResults(key_test_->Byte(static_cast<std::uint8_t>(code), at));
}

void FrmProg::TestQuiet() {
  if (!key_test_) return;
  const qint64 now = test_clock_.elapsed();
  if (test_held_ > 0 && now - test_last_ < kHeldGapMs) {
    test_quiet_.start(static_cast<int>(test_last_ + kHeldGapMs - now));
    return;
  }
  test_held_ = 0;  // a key left down: the burst ends all the same
  ShowTestResults(key_test_->Quiet(now));
}

void FrmProg::ShowTestResults(const std::vector<layout::KeyResult>& results) {
  for (const layout::KeyResult& r : results) {
    if (r.key <= 0) continue;
    const QColor colour = r.ok ? kRightBackground : kWrongBackground;
    for (KeyButton* key : c_.chkKey) {
      if (keys_.CodeKey(key->index()) == r.key - 1) key->setBackground(colour);
    }
  }
  c_.lblTestCount->setText(
      ResText(165).arg(key_test_->results().size()).arg(key_test_->wrongKeys().size()));
  if (const auto at = key_test_->deadline()) {
    test_quiet_.start(static_cast<int>(std::max<qint64>(0, *at - test_clock_.elapsed())));
  } else {
    test_quiet_.stop();
  }
}

}  // namespace tq780::tool
