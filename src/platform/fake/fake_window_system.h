// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An in-memory window system for tests: a stack of windows with titles and rectangles
// on a screen picture that tests paint, and a record of every close request.
#include <algorithm>
#include <vector>

#include "core/capture/window_system.h"

namespace mevro {

class FakeWindowSystem final : public WindowSystem {
 public:
  struct Window {
    WindowHandle handle = 0;
    std::string title;  // Windows-1251, as the core reads titles
    ScreenRect rect;
    bool acceptsClose = true;    // false: a close request cannot be delivered
    int pid = 0;                 // the program's process id
    bool onScreen = true;        // false: minimised or on another desktop
    std::string titleUtf8 = {};  // the title as the program gave it; empty: the code-page title
  };

  explicit FakeWindowSystem(int screenWidth = 1024, int screenHeight = 768) : screen_(screenWidth, screenHeight) {}

  // Opens a window in front of all others and returns its handle.
  WindowHandle open(std::string title, ScreenRect rect = {0, 0, 200, 100}) {
    const WindowHandle h = nextHandle_++;
    windows_.insert(windows_.begin(), Window{h, std::move(title), rect, true});
    return h;
  }
  // Brings a window to the front.
  void raise(WindowHandle h) {
    auto it = find(h);
    if (it == windows_.end()) return;
    Window w = *it;
    windows_.erase(it);
    windows_.insert(windows_.begin(), std::move(w));
  }
  // Removes a window as if its program had closed it.
  void destroy(WindowHandle h) {
    auto it = find(h);
    if (it != windows_.end()) windows_.erase(it);
  }
  Window* window(WindowHandle h) {
    auto it = find(h);
    return it == windows_.end() ? nullptr : &*it;
  }

  // The screen's picture that capture() copies from; tests paint it.
  DibSection& screen() { return screen_; }
  // When false every operation answers nothing, like a desktop without X.
  bool reachable = true;
  // When true a close request also removes the window (a program that obeys).
  bool closeRemoves = true;
  // When true the accessibility tree's rectangles are relative to the window, as on
  // Wayland: they are placed on the screen from the window's top left corner, where the
  // frame's own rectangle stands.
  bool relativeExtents = false;
  // Every window a close request went to, in order.
  std::vector<WindowHandle> closeRequests;
  // What abilities() answers (an X11 display's by default); the other operations work
  // as before whatever it says, as the tests arrange them.
  WindowSystemAbilities limits{"X11", true, true, true, true};

  WindowSystemAbilities abilities() override { return limits; }

  std::vector<TopLevelWindow> topLevelWindows() override {
    std::vector<TopLevelWindow> out;
    if (!reachable) return out;
    for (const Window& w : windows_) out.push_back({w.handle, w.title});
    return out;
  }
  std::string windowTitle(WindowHandle h) override {
    const Window* w = reachable ? window(h) : nullptr;
    return w ? w->title : std::string();
  }
  std::string windowTitleUtf8(WindowHandle h) override {
    const Window* w = reachable ? window(h) : nullptr;
    if (w && !w->titleUtf8.empty()) return w->titleUtf8;
    return WindowSystem::windowTitleUtf8(h);
  }
  std::optional<ScreenRect> accessibleRectOnScreen(WindowHandle h, const ScreenRect& rect,
                                                   const std::optional<ScreenRect>& frame) override {
    if (!relativeExtents) return rect;
    const Window* w = reachable ? window(h) : nullptr;
    if (!w) return std::nullopt;
    const int dx = w->rect.left - (frame ? frame->left : 0), dy = w->rect.top - (frame ? frame->top : 0);
    return ScreenRect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  }
  std::optional<ScreenRect> windowRect(WindowHandle h) override {
    if (!reachable) return std::nullopt;
    if (h == kDesktop) return screenRect();
    const Window* w = window(h);
    if (!w) return std::nullopt;
    return w->rect;
  }
  int windowProcess(WindowHandle h) override {
    const Window* w = reachable ? window(h) : nullptr;
    return w ? w->pid : 0;
  }
  bool windowOnScreen(WindowHandle h) override {
    const Window* w = reachable ? window(h) : nullptr;
    return !w || w->onScreen;
  }
  WindowHandle desktopWindow() override { return reachable ? kDesktop : 0; }
  std::optional<DibSection> capture(const ScreenRect& rect) override {
    if (!reachable) return std::nullopt;
    const ScreenRect r = rect.intersected(screenRect());
    if (r.empty()) return std::nullopt;
    DibSection out(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) out.setPixel(x, y, screen_.pixel(r.left + x, r.top + y));
    return out;
  }
  bool closeWindow(WindowHandle h) override {
    Window* w = reachable ? window(h) : nullptr;
    if (!w || !w->acceptsClose) return false;
    closeRequests.push_back(h);
    if (closeRemoves) destroy(h);
    return true;
  }

  static constexpr WindowHandle kDesktop = 1;

 private:
  ScreenRect screenRect() const { return {0, 0, screen_.width(), screen_.height()}; }
  std::vector<Window>::iterator find(WindowHandle h) {
    return std::find_if(windows_.begin(), windows_.end(), [h](const Window& w) { return w.handle == h; });
  }

  DibSection screen_;
  std::vector<Window> windows_;  // front to back
  WindowHandle nextHandle_ = 0x400001;
};

}  // namespace mevro
