// Capture in a host that runs no Qt GUI application (a C program, Python): it fails cleanly.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "control/key_capture.h"
#include "control/tq780x_ctrl.h"

namespace tq780 {
namespace {

TEST(KeyCaptureWithoutGui, HookCannotBeInstalled) {
  int translated = 0;
  KeyCapture capture([&](const Keystroke&) { ++translated; });
  capture.Set(true);
  EXPECT_FALSE(capture.IsOn());
  EXPECT_TRUE(capture.IsCapturing());  // it still becomes the capturing control
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
  capture.Set(false);
  EXPECT_FALSE(capture.IsCapturing());
  EXPECT_EQ(translated, 0);
}

TEST(KeyCaptureWithoutGui, CapKeyDataReadsBackFalse) {
  control::CTQ780XCtrl ctrl;  // capture never reaches the port driver
  ctrl.SetCapKeyData(true);
  EXPECT_FALSE(ctrl.GetCapKeyData());
  ctrl.SetCapKeyData(false);
  EXPECT_FALSE(ctrl.GetCapKeyData());
}

TEST(KeyCaptureWithoutGui, ACoreApplicationHasNoKeyboardToWatch) {
  int argc = 1;
  char name[] = "capture_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  KeyCapture capture([](const Keystroke&) {});
  capture.Set(true);
  EXPECT_FALSE(capture.IsOn());
  EXPECT_EQ(InstalledKeyboardHooks(), 0);
}

}  // namespace
}  // namespace tq780
