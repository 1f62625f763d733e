// A GUI application on Qt's offscreen platform, for programs that draw but need no display.
#pragma once

#include <memory>

class QGuiApplication;

namespace tq780::legends {

class OffscreenGui {
 public:
  // Creates the application unless the program already has one.
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace tq780::legends
