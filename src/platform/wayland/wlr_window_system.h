// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-system interface on wlroots compositors (sway, Hyprland, labwc, river), on
// a Wayland connection of its own (not the one the program's windows use): the
// foreign-toplevel protocol lists the windows with their titles and closes them, the
// screencopy protocol reads what the outputs show, and on sway its IPC socket tells
// where each window stands, its process and the focus order (and lists and closes the
// windows when the compositor offers no foreign toplevels).
#include <memory>

#include "core/capture/window_system.h"

namespace mevro::wayland {

// The window system of the compositor that WAYLAND_DISPLAY names; nullptr when there is
// no Wayland display or it offers neither foreign toplevels nor sway's IPC.
std::unique_ptr<WindowSystem> wlrootsWindowSystem();

}  // namespace mevro::wayland
