/*
 * Adapts the control's drawing to Qt. Drawing on pixels wraps the caller's buffer in an image,
 * opens a painter on it and then takes the same path as drawing on a host's painter, where a
 * short-lived context turns each fill and ellipse into a Qt call.
 */
#include "control/qt_draw.h"

#include <QImage>
#include <QPainter>

namespace tq780::control {
namespace {

class PainterContext : public DrawContext {
 public:
  explicit PainterContext(QPainter& p) : p_(p) {}

  void FillRect(const Rect& r, StockBrush) override { p_.fillRect(ToQRect(r), Qt::white); }
  // Inside the rectangle's last row and column, as the fill is.
  void Ellipse(const Rect& r) override { p_.drawEllipse(ToQRect(r).adjusted(0, 0, -1, -1)); }

 private:
  static QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  QPainter& p_;
};

}  // namespace

void DrawOnPainter(ControlBase& control, void* painter, const Rect& bounds) {
  PainterContext dc(*static_cast<QPainter*>(painter));
  control.OnDraw(dc, bounds);
}

bool DrawOnPixels(ControlBase& control, std::uint32_t* pixels, int width, int height, int stride) {
  // The product is taken in 64 bits, so a huge width cannot overflow it. A width of 100 needs a
  // stride of at least 400 bytes.
  if (!pixels || width <= 0 || height <= 0 || stride < 4LL * width) return false;
  QImage image(reinterpret_cast<uchar*>(pixels), width, height, stride, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::NoBrush);
  DrawOnPainter(control, &painter, Rect{0, 0, width, height});
  return true;
}

}  // namespace tq780::control
