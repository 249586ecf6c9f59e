// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sway's IPC socket (SWAYSOCK): the windows of its layout tree with their rectangles,
// processes and focus order, and commands such as closing a window. One connection per
// request; every failure answers "nothing".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/window_system.h"

namespace mevro::wayland {

// A window (a view) of sway's layout tree.
struct SwayWindow {
  std::int64_t id = 0;  // sway's container id
  std::string title;    // UTF-8
  std::string appId;    // the Wayland app id, or the X11 class of an XWayland window
  int pid = 0;
  ScreenRect rect;     // the container on the screen, with the border sway draws
  ScreenRect content;  // the window's own surface on the screen
  bool visible = false;
  bool focused = false;
};

class SwayIpc {
 public:
  // The socket SWAYSOCK names; empty: none.
  explicit SwayIpc(std::string socketPath);
  static std::optional<SwayIpc> fromEnvironment();

  // True when sway answers on the socket.
  bool reachable() const;
  // Every window of the tree, most recently focused first; nullopt when sway does not answer.
  std::optional<std::vector<SwayWindow>> windows() const;
  // Asks the window to close as its close button would (the command "kill"); false when
  // sway refused or did not answer.
  bool closeWindow(std::int64_t id) const;

 private:
  std::optional<std::string> request(std::uint32_t type, const std::string& payload) const;
  std::string path_;
};

// The windows of a get_tree answer, most recently focused first (the tree's "focus"
// lists followed from the root); nullopt when it is no tree.
std::optional<std::vector<SwayWindow>> parseSwayTree(const std::string& json);

}  // namespace mevro::wayland
