// SPDX-License-Identifier: GPL-3.0-or-later
// When Qt does not run on X, the program's window system answers nothing, even with an
// X display at hand.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/x11/desktop_window_system.h"
#include "support/virtual_display.h"

namespace mevro {
namespace {

TEST(DesktopWindowSystem, AnswersNothingWhenQtIsNotOnX) {
  test::VirtualDisplay display;
  const xcb_window_t w = display.createWindow(0, 0, 20, 20, 0xFF0000, "there");
  ASSERT_TRUE(display.waitFor([&] { return display.viewable(w); }));
  qputenv("DISPLAY", display.name().c_str());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "desktop_window_system_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  auto windows = desktopWindowSystem();
  EXPECT_TRUE(windows->topLevelWindows().empty());
  EXPECT_EQ(windows->desktopWindow(), 0u);
  EXPECT_FALSE(windows->windowRect(w));
  EXPECT_FALSE(windows->capture({0, 0, 10, 10}));
  EXPECT_FALSE(windows->closeWindow(w));
  EXPECT_EQ(windows->windowTitle(w), "");
}

}  // namespace
}  // namespace mevro
