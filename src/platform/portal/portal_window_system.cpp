// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/portal/portal_window_system.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/capture/frame_windows.h"
#include "platform/atspi/atspi_tree.h"
#include "platform/portal/screenshot_portal.h"

namespace mevro::portal {

// Walks the entries between ':' separators: "ubuntu:GNOME" returns "GNOME" on reaching its second
// entry, "sway" returns "sway", and a null or empty variable gives one empty entry and so
// "Wayland"; empty entries before the first name are skipped, so "::KDE" gives "KDE".
std::string waylandDesktopName(const char* currentDesktop) {
  const std::string_view all = currentDesktop ? currentDesktop : "";
  std::string first;
  // The `<=` lets the last entry after the final ':' be read; `end` is clamped because find
  // returns npos there.
  for (std::size_t start = 0; start <= all.size();) {
    const std::size_t end = std::min(all.find(':', start), all.size());
    const std::string_view entry = all.substr(start, end - start);
    if (entry == "GNOME" || entry == "GNOME-Classic" || entry == "GNOME-Flashback") return "GNOME";
    if (first.empty()) first = entry;
    start = end + 1;
  }
  return first.empty() ? "Wayland" : first;
}

std::unique_ptr<WindowSystem> accessibilityPortalWindowSystem(std::string desktop) {
  return std::make_unique<AccessibleFrameWindows>(std::move(desktop), std::make_unique<atspi::AtspiTree>(),
                                                  std::make_unique<ScreenshotPortal>());
}

std::unique_ptr<WindowSystem> portalWindowSystem() {
  // Any Qt platform beginning "wayland" counts; without a QGuiApplication there is no platform
  // name to ask.
  if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  return accessibilityPortalWindowSystem(waylandDesktopName(std::getenv("XDG_CURRENT_DESKTOP")));
}

}  // namespace mevro::portal
