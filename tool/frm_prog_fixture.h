// Test fixture: a shown, active tool window with scripted dialogs, driven by mouse and key
// events as an operator drives it.
#pragma once

#include <QList>
#include <QTest>

#include "tool/frm_prog.h"
#include "tool/key_button.h"
#include "tool/scripted_dialogs.h"

namespace tq780::tool {

struct ShownWindow {
  ScriptedDialogs dialogs;
  FrmProg frm{dialogs, CodePage("CP1252")};

  ShownWindow() {
    frm.show();
    if (!QTest::qWaitForWindowActive(&frm)) qWarning("the window did not become active");
  }

  const FrmProgControls& c() const { return frm.controls(); }
  WindowState& s() { return frm.state(); }
  ControlHost& control() { return frm.TQ780X(); }
  KeyButton* key(int number) const { return frm.controls().chkKey[number - 1]; }

  // Presses on key buttons, by key number.
  void leftClick(int number, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(key(number), Qt::LeftButton, modifiers);
  }
  void rightPress(int number) {
    QTest::mousePress(key(number), Qt::RightButton);
    QTest::mouseRelease(key(number), Qt::RightButton);
  }
  void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

  // Keys as the keyboard delivers them: to the control that has the focus.
  void type(const QString& text) { QTest::keyClicks(nullptr, text); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
  }

  QList<int> checked() const {
    QList<int> numbers;
    for (const KeyButton* k : frm.controls().chkKey) {
      if (k->isChecked()) numbers.append(k->index() + 1);
    }
    return numbers;
  }

  // Codes of a key in the window's table, which gives them to the control.
  void setCodes(int number, const QList<int>& codes) {
    frm.keys().SetCodes(number - 1, std::vector<uint8_t>(codes.begin(), codes.end()));
  }
  QList<int> codes(int number) {
    const int current = control().Key();
    control().setKey(number);
    QList<int> result;
    for (int j = 0; j < control().GetKeyCodeLen(); ++j) result.append(control().GetKeyCode(j));
    control().setKey(current);
    return result;
  }
};

}  // namespace tq780::tool
