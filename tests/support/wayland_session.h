// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Wayland desktop for a test: headless sway (no input devices, the pixman renderer, no
// XWayland) with a configuration and XDG_RUNTIME_DIR of its own, a session bus and the
// accessibility bus. sway refuses to run as root, so a test started as root runs it as
// the unprivileged user "nobody"; root's clients still reach its sockets. Everything is
// stopped by process id when the object goes.
//
//   WaylandSession sway;
//   sway.exportEnvironment();  // before a QGuiApplication, which then draws on sway
//   BrowserProcess chromium(sway.clientEnvironment(), Browser::Chromium, url, false, true);
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/browser_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace mevro::test {

class WaylandSession {
 public:
  struct Options {
    int width = 1280;
    int height = 1024;
    int gaps = 0;  // blank pixels sway leaves around the windows
  };

  // Starts sway and waits until it answers on both sockets and shows its output, then
  // the buses. Throws std::runtime_error when a component is missing or does not come up.
  explicit WaylandSession(Options options);
  WaylandSession() : WaylandSession(Options{}) {}
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // The clients' XDG_RUNTIME_DIR, and WAYLAND_DISPLAY: the full path of sway's socket.
  const std::string& runtimeDir() const { return runtimeDir_; }
  const std::string& waylandDisplay() const { return waylandDisplay_; }
  const std::string& swaySocket() const { return swaySocket_; }
  const SessionBus& bus() const { return *bus_; }
  int width() const { return options_.width; }
  int height() const { return options_.height; }

  // The environment of a client of this desktop: the sockets, a Wayland session of sway,
  // the session bus, Qt and Firefox on Wayland, a UTF-8 locale.
  Environment clientEnvironment() const;
  // Sets clientEnvironment() in this process (DISPLAY removed), for a Qt application made after.
  void exportEnvironment() const;

  // Re-checks `condition` every 25 ms until it holds or the timeout passes.
  static bool waitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

 private:
  Options options_;
  TempDir home_{"mevro-sway"};
  std::string runtimeDir_;
  std::string waylandDisplay_;
  std::string swaySocket_;
  std::unique_ptr<ChildProcess> sway_;
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<AccessibilityBus> accessibility_;
};

}  // namespace mevro::test
