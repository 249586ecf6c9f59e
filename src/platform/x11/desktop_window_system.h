#pragma once
// The window system of the running program: X11 on the connection Qt uses, or a window
// system that answers nothing when Qt does not run on X (Wayland, offscreen).
#include <memory>

#include "core/capture/window_system.h"

namespace mevro {

// Needs a QGuiApplication; the result must not outlive it.
std::unique_ptr<WindowSystem> desktopWindowSystem();

}  // namespace mevro
