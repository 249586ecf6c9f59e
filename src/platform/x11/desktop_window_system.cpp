// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/desktop_window_system.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string_view>

#include "platform/atspi/atspi_tree.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/portal/portal_window_system.h"
#include "platform/wayland/wlr_window_system.h"
#include "platform/x11/x11_window_system.h"

namespace mevro {
namespace {

bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A Wayland session: Qt draws through Wayland, or through XWayland, whose X display shows
// only the windows of X programs. Offscreen there is no desktop to ask.
bool waylandSession() {
  if (!envSet("WAYLAND_DISPLAY")) return false;
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return platform == QLatin1String("xcb") && type && std::string_view(type) == "wayland";
}

}  // namespace

std::unique_ptr<WindowSystem> desktopWindowSystem() {
  // KDE Plasma on Wayland: KWin lists, closes and pictures windows over D-Bus.
  if (qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(QLatin1String("KDE")))
    if (auto kwin = kwin::KWinWindowSystem::connect()) return kwin;
  if (!qGuiApp) return std::make_unique<NoWindowSystem>();
  if (waylandSession()) {
    // What the compositor offers tells which back-end reaches its windows.
    if (auto wlroots = wayland::wlrootsWindowSystem()) return wlroots;
    // GNOME (and a Wayland desktop without a better way): the accessibility bus's frames
    // and the Screenshot portal, for Mevro as a native Wayland client.
    if (auto frames = portal::portalWindowSystem()) return frames;
  }
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::make_unique<NoWindowSystem>();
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
  if (!qGuiApp) return std::make_unique<NoAccessibilityTree>();
  // The tree lives on the accessibility bus, whatever draws the windows: on X11 the
  // display names the bus, elsewhere the session bus does.
  if (QGuiApplication::platformName() == QLatin1String("xcb") ||
      (waylandSession() && envSet("DBUS_SESSION_BUS_ADDRESS")))
    return std::make_unique<atspi::AtspiTree>();
  return std::make_unique<NoAccessibilityTree>();
}

}  // namespace mevro
