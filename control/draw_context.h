// What the control's drawing needs of a drawing context: a rectangle filled with a stock
// brush, and an ellipse drawn with the context's current pen and brush.
#pragma once

#include <cstdint>

namespace tq780::control {

struct Rect {
  std::int32_t left, top, right, bottom;  // right and bottom lie just outside
};

enum class StockBrush { kWhite };

class DrawContext {
 public:
  virtual ~DrawContext() = default;
  virtual void FillRect(const Rect& r, StockBrush brush) = 0;
  // The ellipse that touches the four sides of `r`.
  virtual void Ellipse(const Rect& r) = 0;
};

}  // namespace tq780::control
