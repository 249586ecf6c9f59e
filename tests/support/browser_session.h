// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real browsers for the auto-add tests, on a VirtualDisplay with a SessionBus: the
// accessibility bus launcher, a small page server on 127.0.0.1 (page_server.py), and
// Chromium or Firefox ESR each with a throw-away profile. Everything is started without
// a shell and stopped by its process id when its object goes.
//
//   VirtualDisplay display({.windowManager = true});
//   SessionBus bus;
//   AccessibilityBus a11y(display, bus);
//   PageServer pages;
//   BrowserProcess chromium(display, bus, Browser::Chromium, pages.url("/путь?q=1"));
#include <memory>
#include <string>

#include "core/storage/browser_definition.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace mevro::test {

// at-spi-bus-launcher for the session bus; the bus it starts may still be coming up when
// the constructor returns (callers wait until it answers).
class AccessibilityBus {
 public:
  AccessibilityBus(const VirtualDisplay& display, const SessionBus& bus);
  // For a session described by its clients' environment (a Wayland desktop).
  explicit AccessibilityBus(const Environment& session);

 private:
  ChildProcess launcher_;
};

// The pages of page_server.py on 127.0.0.1.
class PageServer {
 public:
  PageServer();
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (path as typed, e.g. "/путь?q=1").
  std::string url(const std::string& path) const;

 private:
  ChildProcess server_;
  int port_ = 0;
};

enum class Browser { Chromium, Firefox };
const char* browserName(Browser browser);
// The definition the program ships for the browser.
BrowserDefinition shippedDefinition(Browser browser);
// Waits (30 s at most) until the session's accessibility bus answers and accessibility is
// on, as it must be before any browser starts; false when it never did.
bool accessibilityOn();

// A browser with a profile of its own, showing one page in one window (a private, or
// incognito, one when asked).
class BrowserProcess {
 public:
  BrowserProcess(const VirtualDisplay& display, const SessionBus& bus, Browser browser, const std::string& url,
                 bool privateWindow = false);
  // In the session of that environment; with `wayland` as a native Wayland client.
  BrowserProcess(const Environment& session, Browser browser, const std::string& url, bool privateWindow, bool wayland);
  pid_t pid() const { return process_->pid(); }

 private:
  TempDir profile_;
  std::unique_ptr<ChildProcess> process_;  // stopped before its profile goes
};

}  // namespace mevro::test
