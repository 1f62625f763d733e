#include "legends/offscreen_gui.h"

#include <QGuiApplication>

namespace tq780::legends {

namespace {
int argc = 1;
char name[] = "tq780";
char* argv[] = {name, nullptr};
}  // namespace

OffscreenGui::OffscreenGui() {
  if (QCoreApplication::instance()) return;
  // Whatever DISPLAY or the environment says: drawing a file must not need a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  app_ = std::make_unique<QGuiApplication>(argc, argv);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace tq780::legends
