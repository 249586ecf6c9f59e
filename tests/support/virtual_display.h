// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private X display for a test: Xvfb on a free display number (-displayfd),
// optionally the openbox window manager, and real clients started on it. Everything
// it starts is stopped by process id when it goes (clients first, the X server last).
//
//   VirtualDisplay display({.windowManager = true});
//   ChildProcess& xterm = display.start({"xterm", "-T", "title"});
//   ASSERT_TRUE(display.waitFor([&] { return !display.windowsOfProcess(xterm.pid()).empty(); }));
//
// Waits re-check their condition whenever the X server reports a change on the root
// window (and at least every 25 ms), until a deadline; nothing waits a fixed time.
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace mevro::test {

class VirtualDisplay {
 public:
  struct Options {
    int width = 1280;
    int height = 1024;
    bool windowManager = false;  // start openbox and wait until it manages the screen
  };

  // Starts the X server (and the window manager). Throws std::runtime_error when a
  // component is missing or does not come up: a test cannot run without it.
  explicit VirtualDisplay(Options options);
  VirtualDisplay() : VirtualDisplay(Options{}) {}
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // DISPLAY for this display, Qt on xcb, a UTF-8 locale: the environment of a client.
  Environment clientEnvironment() const;
  // The helper's own connection (for checks and test windows) and its root window.
  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const { return root_; }
  int width() const { return options_.width; }
  int height() const { return options_.height; }

  // Starts a client on this display; it lives until the display goes or it is stopped.
  ChildProcess& start(std::vector<std::string> argv, const Environment& extra = {});
  // Starts openbox and waits until it manages the screen.
  void startWindowManager();
  // True when a window manager's check window exists and names itself.
  bool windowManagerRunning() const;

  // Re-checks `condition` until it holds or the timeout passes.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) const;

  // The viewable windows (searched through the frames of a window manager) that
  // `match` accepts; those that carry `pid` in _NET_WM_PID; those whose WM_CLASS
  // instance name is `instance` (for programs that set no _NET_WM_PID, like xmessage).
  std::vector<xcb_window_t> findWindows(const std::function<bool(xcb_window_t)>& match) const;
  std::vector<xcb_window_t> windowsOfProcess(pid_t pid) const;
  std::vector<xcb_window_t> windowsOfClass(const std::string& instance) const;
  // A client window of the helper's own, filled in one colour (0xRRGGBB) by the X
  // server itself; with `title` it carries WM_NAME (as STRING bytes), else no title.
  xcb_window_t createWindow(int x, int y, int width, int height, std::uint32_t rgb,
                            std::optional<std::string> title = std::nullopt);
  // True when the window is mapped and viewable (a window manager maps it in a frame).
  bool viewable(xcb_window_t window) const;
  // Brings a window to the front: through the window manager when one runs
  // (_NET_ACTIVE_WINDOW), else by restacking it.
  void raise(xcb_window_t window);
  // Removes a property from a window (for example _NET_WM_NAME).
  void deleteProperty(xcb_window_t window, const std::string& property);
  xcb_atom_t atom(const std::string& name) const;

 private:
  Options options_;
  std::string name_;
  std::list<ChildProcess> processes_;  // the X server first
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

// A D-Bus session bus of the test's own (dbus-daemon --session), for programs that
// need one; stopped with the object. address() is DBUS_SESSION_BUS_ADDRESS.
class SessionBus {
 public:
  SessionBus();
  const std::string& address() const { return address_; }
  Environment environment() const { return {{"DBUS_SESSION_BUS_ADDRESS", address_}}; }

 private:
  ChildProcess daemon_;
  std::string address_;
};

}  // namespace mevro::test
