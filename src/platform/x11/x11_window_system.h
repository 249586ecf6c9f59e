// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-system interface on an X display, through xcb. Every request's error is
// trapped where it is made; a window that vanished in between, a broken connection or
// a missing window manager yield "nothing", never a crash.
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/capture/window_system.h"

namespace mevro::x11 {

class X11WindowSystem final : public WindowSystem {
 public:
  // Works on an open connection; closes it on destruction only when `owned`. Watching
  // the screen being drawn opens a connection of its own to `displayName` (empty: the
  // one $DISPLAY names), as the events it waits for must not be taken from the first.
  X11WindowSystem(xcb_connection_t* connection, int screenNumber, bool owned, std::string displayName = {});
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  // A connection of its own to a display (":3"; null for $DISPLAY). The result answers
  // nothing when the display cannot be reached.
  static std::unique_ptr<X11WindowSystem> connect(const char* displayName);

  std::vector<TopLevelWindow> topLevelWindows() override;
  std::string windowTitle(WindowHandle window) override;
  std::string windowTitleUtf8(WindowHandle window) override;
  std::optional<ScreenRect> windowRect(WindowHandle window) override;
  int windowProcess(WindowHandle window) override;
  bool windowOnScreen(WindowHandle window) override;
  WindowHandle desktopWindow() override;
  std::optional<DibSection> capture(const ScreenRect& rect) override;
  bool closeWindow(WindowHandle window) override;
  bool startRedrawWatch(const std::vector<WindowHandle>& leaving) override;
  bool waitRedrawn(const std::vector<ScreenRect>& area, std::chrono::milliseconds limit) override;
  void stopRedrawWatch() override;

  // The window manager's check window when a live one runs, else 0.
  xcb_window_t liveWindowManager();

 private:
  bool usable() const;
  std::optional<std::vector<xcb_window_t>> stackingFromWindowManager();
  std::vector<xcb_window_t> stackingFromTree();
  xcb_window_t clientBelow(xcb_window_t frame, int depth);
  std::vector<std::string> titlesUtf8(const std::vector<xcb_window_t>& windows);
  std::optional<ScreenRect> screenRect();
  bool supportsNetClose();
  bool sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type, std::uint32_t mask,
                         const std::uint32_t (&data)[5]);

  // Takes the events the watch connection has received; false when it broke.
  bool takeWatchEvent(xcb_generic_event_t* event, std::vector<ScreenRect>& area);

  std::string displayName_;
  // The redraw watch: its connection, the damage object on the root window, the damage
  // extension's first event, and the leaving windows not yet off the screen.
  xcb_connection_t* watch_ = nullptr;
  std::uint32_t damage_ = 0;
  std::uint8_t damageEvent_ = 0;
  std::set<xcb_window_t> leaving_;

  xcb_connection_t* c_ = nullptr;
  bool owned_ = false;
  bool ready_ = false;
  xcb_window_t root_ = 0;
  xcb_ewmh_connection_t ewmh_{};
  xcb_atom_t wmState_ = XCB_ATOM_NONE;
  xcb_atom_t wmDeleteWindow_ = XCB_ATOM_NONE;
  xcb_atom_t compoundText_ = XCB_ATOM_NONE;
};

}  // namespace mevro::x11
