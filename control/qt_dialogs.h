// The About box and the property page as Qt dialogs, laid out in dialog units of their
// 8-point font as the control's dialog templates give them.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>

namespace tq780::control {

// Dialog units of a font: a quarter of the average character width across, an eighth of
// the character height down.
struct DialogUnits {
  int baseX;  // average character width in pixels
  int baseY;  // character height in pixels
  static DialogUnits Of(const QFont& font);
  QRect ToPixels(int x, int y, int cx, int cy) const;
};

QFont DialogFont();  // 8-point "MS Sans Serif", or the closest sans serif face

// Null without a running QApplication on this thread.
QDialog* CreateAboutBox(QWidget* parent);
QDialog* CreatePropertyPage(QWidget* parent);

}  // namespace tq780::control
