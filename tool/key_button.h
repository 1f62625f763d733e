// One key of the grid: a toggle button that shows its label (wrapped, "&&" as "&"). What
// the key holds is the window's key table's; the button only draws it.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tq780::tool {

class KeyButton : public QAbstractButton {
  Q_OBJECT

 public:
  KeyButton(int index, QWidget* parent);

  int index() const { return index_; }

  // An invalid colour gives the platform's usual button colour.
  void setBackground(const QColor& colour);
  QColor background() const { return background_; }

 signals:
  // Every press, before the button reacts to it: which button and the Shift, Ctrl and Alt
  // state. A right press does not toggle the button by itself.
  void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int index_;
  QColor background_;
};

}  // namespace tq780::tool
