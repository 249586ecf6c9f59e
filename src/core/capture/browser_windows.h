// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows of the browser in force: the top-level windows whose titles carry its
// title marker, in the window system's order (front to back). Every matching window
// counts; there is no limit on how many.
#include <vector>

#include "core/capture/window_system.h"
#include "core/storage/browser_definition.h"

namespace mevro {

std::vector<TopLevelWindow> browserWindows(const std::vector<TopLevelWindow>& windows,
                                           const BrowserDefinition& browser);

// The row text of a window handle in the browser window manager: the handle in decimal.
std::string handleText(WindowHandle window);

}  // namespace mevro
