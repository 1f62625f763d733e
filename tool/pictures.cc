/*
 * Draws the window's icon and the red recording dot by hand, and takes the other button icons from
 * the style it is handed. Both drawn icons go the same way: a small transparent pixmap, an
 * antialiased painter over it, then a QIcon made from the result. Nothing is cached, so each call
 * builds its icon anew.
 */
#include "tool/pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace tq780::tool {

QIcon WindowIcon() {
  // A small keyboard: a dark case with three rows of keys.
  QPixmap pixmap(32, 32);
  // A new pixmap holds undefined pixels, so it is cleared before the painter opens; otherwise the
  // corners around the case could show garbage.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(64, 64, 72));
  painter.drawRoundedRect(QRectF(1, 7, 30, 19), 3, 3);
  painter.setBrush(QColor(230, 230, 230));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 6; ++column) {
      // The last column starts at 3.5 + 5 * 4.4 = 25.5 and ends at 28.9, the last row ends at 9.5
      // + 10 + 3.6 = 23.1: inside the case, which reaches to 31 and 26.
      painter.drawRect(QRectF(3.5 + column * 4.4, 9.5 + row * 5, 3.4, 3.6));
    }
  }
  return QIcon(pixmap);
}

QIcon ButtonPicture(Picture picture, const QStyle* style) {
  switch (picture) {
    case Picture::kLoad:
      return style->standardIcon(QStyle::SP_DialogOpenButton);
    case Picture::kSave:
      return style->standardIcon(QStyle::SP_DialogSaveButton);
    case Picture::kClear:
      return style->standardIcon(QStyle::SP_TrashIcon);
    case Picture::kDownload:
      return style->standardIcon(QStyle::SP_ArrowDown);
    case Picture::kTest:
      return style->standardIcon(QStyle::SP_DialogApplyButton);
    // The one picture drawn here instead of asked from the style, so style is not touched for it.
    case Picture::kCapture:
      break;
  }
  // Recording: a red dot.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(120, 0, 0));
  painter.setBrush(QColor(210, 30, 30));
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return QIcon(pixmap);
}

}  // namespace tq780::tool
