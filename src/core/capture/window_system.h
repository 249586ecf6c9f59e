// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program asks of the desktop's window system: the top-level windows with
// their titles, where a window is on the screen, a picture of part of the screen, and
// asking a window to close. The desktop implementation lives in platform/x11; tests
// use platform/fake. Every operation answers "nothing" (an empty list, nullopt, false)
// when the window system is not reachable or the window has gone.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/dib_section.h"

namespace mevro {

// A window of the window system (an X window id). 0 is no window.
using WindowHandle = std::uint32_t;

// A rectangle of the screen in pixels; right and bottom are one past the last pixel.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  // The part of this rectangle inside `other` (empty when they do not meet).
  ScreenRect intersected(const ScreenRect& other) const;
  bool operator==(const ScreenRect&) const = default;
};

// What is left of `area` (rectangles that do not overlap) once `drawn` is taken away.
std::vector<ScreenRect> withoutRect(const std::vector<ScreenRect>& area, const ScreenRect& drawn);

// One entry of the window table: a top-level window and its title in the data
// folder's code page (Windows-1251; characters it cannot hold read as '?').
struct TopLevelWindow {
  WindowHandle handle = 0;
  std::string title;
  bool operator==(const TopLevelWindow&) const = default;
};

// What a window system can do on the desktop it runs on. The dialogs offer what it can
// and say plainly what it cannot (never an empty list or a black picture without a word).
struct WindowSystemAbilities {
  // The desktop as the user knows it, for messages: "X11", "KDE Plasma (Wayland)",
  // "sway", "GNOME (Wayland)", ...; empty when no window system is reachable.
  std::string desktop;
  bool listsWindows = false;      // topLevelWindows() lists the windows of other programs
  bool closesWindows = false;     // closeWindow() reaches them
  bool knowsWindowRects = false;  // windowRect() says where a window is on the screen
  bool picturesScreen = false;    // capture() reads what the screen shows
  bool operator==(const WindowSystemAbilities&) const = default;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // What this window system can do; see WindowSystemAbilities. By default everything,
  // as an X11 display allows.
  virtual WindowSystemAbilities abilities() { return {"X11", true, true, true, true}; }

  // Every top-level window the user sees, front to back, with its title; windows
  // without a title are listed too (with an empty title). Empty when the window
  // system cannot be asked.
  virtual std::vector<TopLevelWindow> topLevelWindows() = 0;

  // The title of one window, as topLevelWindows() reads it; empty when it has none
  // or is gone.
  virtual std::string windowTitle(WindowHandle window) = 0;

  // The title as the window gives it, in UTF-8 (characters the code page cannot hold
  // kept); by default the code-page title.
  virtual std::string windowTitleUtf8(WindowHandle window);

  // The window's rectangle on the screen, including the frame the window manager
  // draws around it; nullopt when the window is gone.
  virtual std::optional<ScreenRect> windowRect(WindowHandle window) = 0;

  // The process id the window's program gives for it (_NET_WM_PID); 0 when unknown.
  virtual int windowProcess(WindowHandle window) {
    (void)window;
    return 0;
  }

  // Where a rectangle that the accessibility tree gives for a node of `window` lies on
  // the screen; `frame` is the window's frame as the tree places it. On X11 the tree
  // gives screen places as they are; on Wayland a program does not know where its window
  // stands and places its nodes inside its own surface, which the window system then
  // places. nullopt when it cannot place them.
  virtual std::optional<ScreenRect> accessibleRectOnScreen(WindowHandle window, const ScreenRect& rect,
                                                           const std::optional<ScreenRect>& frame) {
    (void)window;
    (void)frame;
    return rect;
  }

  // False for a window that is listed but not where the user sees it: minimised, or on
  // another virtual desktop than the one shown. True when the window system cannot tell.
  virtual bool windowOnScreen(WindowHandle window) {
    (void)window;
    return true;
  }

  // The window that is the whole screen (the desktop); 0 when unreachable. Its
  // rectangle is the screen's.
  virtual WindowHandle desktopWindow() = 0;

  // A picture of a rectangle of the screen as the screen shows it (whatever covers a
  // window is in it). The rectangle is first clipped to the screen; nullopt when
  // nothing of it is on the screen or the picture cannot be read.
  virtual std::optional<DibSection> capture(const ScreenRect& rect) = 0;

  // Watching the screen being drawn again after windows leave it. The program's own
  // windows go before a picture is taken; what they covered shows stale pixels until the
  // programs below have drawn it anew. startRedrawWatch begins following drawing on the
  // screen before `leaving` are taken away; waitRedrawn then waits at most `limit` until
  // every part of `area` has been drawn after the last of them left the screen (true),
  // or says it was not (false). False from startRedrawWatch when the window system cannot
  // report drawing; the picture is then taken without waiting.
  virtual bool startRedrawWatch(const std::vector<WindowHandle>& leaving) {
    (void)leaving;
    return false;
  }
  virtual bool waitRedrawn(const std::vector<ScreenRect>& area, std::chrono::milliseconds limit) {
    (void)limit;
    return area.empty();
  }
  virtual void stopRedrawWatch() {}

  // Asks the window to close, the way its close button would; the program behind it
  // may ask the user first or refuse. Never forces it. False when the request could
  // not be delivered (the window is gone or takes no close request).
  virtual bool closeWindow(WindowHandle window) = 0;
};

// A window system that is not there (no X display): answers nothing to everything.
class NoWindowSystem final : public WindowSystem {
 public:
  WindowSystemAbilities abilities() override { return {}; }
  std::vector<TopLevelWindow> topLevelWindows() override { return {}; }
  std::string windowTitle(WindowHandle) override { return {}; }
  std::optional<ScreenRect> windowRect(WindowHandle) override { return std::nullopt; }
  WindowHandle desktopWindow() override { return 0; }
  std::optional<DibSection> capture(const ScreenRect&) override { return std::nullopt; }
  bool closeWindow(WindowHandle) override { return false; }
};

}  // namespace mevro
