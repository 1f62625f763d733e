// The legends tests measure and draw text, which needs a GUI application.
#include <gtest/gtest.h>

#include "legends/offscreen_gui.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tq780::legends::OffscreenGui gui;
  return RUN_ALL_TESTS();
}
