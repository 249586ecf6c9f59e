// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window system of the running program, chosen at start: X11 on the connection Qt
// uses; on a Wayland session the back-end of the compositor (KWin; wlroots: foreign
// toplevels, screencopy and sway's IPC), else the accessibility bus's frames with the
// Screenshot portal (platform/portal); else a window system that answers nothing
// (offscreen). And the accessibility tree (AT-SPI on X11 and on Wayland with a session
// bus, else one that answers nothing).
#include <memory>

#include "core/capture/accessibility.h"
#include "core/capture/window_system.h"

namespace mevro {

// Needs a QGuiApplication; the result must not outlive it.
std::unique_ptr<WindowSystem> desktopWindowSystem();
// The tree is asked on one thread only (see atspi::AtspiTree).
std::unique_ptr<AccessibilityTree> desktopAccessibilityTree();

}  // namespace mevro
