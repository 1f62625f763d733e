#include "tool/key_button.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "tool/key_label_fit.h"

namespace tq780::tool {

KeyButton::KeyButton(int index, QWidget* parent) : QAbstractButton(parent), index_(index) {
  setCheckable(true);
}

void KeyButton::setBackground(const QColor& colour) {
  background_ = colour;
  // Starting from the parent's palette each time drops a colour set earlier, so an invalid colour
  // really does bring back the usual one.
  QPalette colours = parentWidget() ? parentWidget()->palette() : QPalette();
  if (colour.isValid()) colours.setColor(QPalette::Button, colour);
  setPalette(colours);
  update();
}

void KeyButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  // A checked key stays pressed in, as a toggle does.
  option.state |= (isDown() || isChecked()) ? QStyle::State_Sunken : QStyle::State_Raised;
  if (isChecked()) option.state |= QStyle::State_On;
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  // Fitted a pixel inside the area on each side, so that a label that fits never touches
  // where a cut one would end.
  const FittedLabel label = FitLabel(text(), font(), area.adjusted(1, 0, -1, 0), kFlags);
  painter.setFont(label.font);
  painter.drawText(area, kFlags, label.text);
  // The key the arrow keys move from and Space clicks, marked however the focus came (the
  // style marks only a focus the keyboard moved, and not one given back by Escape).
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = area;
    focus.backgroundColor = palette().color(QPalette::Button);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

void KeyButton::mousePressEvent(QMouseEvent* event) {
  emit mousePressed(event->button(), event->modifiers());
  QAbstractButton::mousePressEvent(event);
}

}  // namespace tq780::tool
