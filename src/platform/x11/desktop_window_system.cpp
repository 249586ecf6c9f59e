// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/desktop_window_system.h"

#include <QGuiApplication>

#include <cstdlib>

#include "platform/atspi/atspi_tree.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/portal/portal_window_system.h"
#include "platform/x11/x11_window_system.h"

namespace mevro {

std::unique_ptr<WindowSystem> desktopWindowSystem() {
  // KDE Plasma on Wayland: KWin lists, closes and pictures windows over D-Bus.
  if (qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(QLatin1String("KDE")))
    if (auto kwin = kwin::KWinWindowSystem::connect()) return kwin;
  // GNOME on Wayland (and a Wayland desktop without a better way): the accessibility
  // bus's frames and the Screenshot portal.
  if (auto frames = portal::portalWindowSystem()) return frames;
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::make_unique<NoWindowSystem>();
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return std::make_unique<NoWindowSystem>();
  // The screen Qt opened: the one $DISPLAY names.
  char* host = nullptr;
  int display = 0, screen = 0;
  if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
  std::free(host);
  return std::make_unique<x11::X11WindowSystem>(x11->connection(), screen, false);
}

std::unique_ptr<AccessibilityTree> desktopAccessibilityTree() {
  // The accessibility bus is not the display server's: it answers on Wayland too.
  if (!qGuiApp || (QGuiApplication::platformName() != QLatin1String("xcb") &&
                   !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))))
    return std::make_unique<NoAccessibilityTree>();
  return std::make_unique<atspi::AtspiTree>();
}

}  // namespace mevro
