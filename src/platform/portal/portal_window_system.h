// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window system of GNOME on Wayland, and of any Wayland desktop without a better
// one: browser windows are the frames of the accessibility bus (the active one in
// front), pictures of the whole screen come from the Screenshot portal. Nothing lists
// or closes the windows of other programs there.
#include <memory>
#include <string>

#include "core/capture/window_system.h"

namespace mevro::portal {

// The desktop's name for messages from XDG_CURRENT_DESKTOP: "GNOME" for GNOME and its
// variants ("ubuntu:GNOME"), else its first entry; "Wayland" when it names none.
std::string waylandDesktopName(const char* currentDesktop);

// The window system over the accessibility bus and the Screenshot portal, named
// `desktop` in messages. Needs a QGuiApplication; use it on the window's thread.
std::unique_ptr<WindowSystem> accessibilityPortalWindowSystem(std::string desktop);

// That window system when Qt runs on Wayland (named after XDG_CURRENT_DESKTOP); null
// otherwise.
std::unique_ptr<WindowSystem> portalWindowSystem();

}  // namespace mevro::portal
