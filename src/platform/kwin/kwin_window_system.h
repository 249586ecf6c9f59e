// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window system of a KDE Plasma Wayland session, through its compositor KWin. No
// Wayland protocol lets another program list or close windows there, so a small KWin
// script is loaded over D-Bus (org.kde.KWin /Scripting) for each question: it reads the
// windows (caption, resource class, process id, frame geometry, stacking order) or
// closes one, and reports back to an object of ours on the session bus. Only a report
// from KWin's own bus name, carrying the token of the question, is believed. Pictures
// come from org.kde.KWin.ScreenShot2 over a pipe; KWin grants that interface only to a
// program whose installed desktop file names it in X-KDE-DBUS-Restricted-Interfaces.
//
// Plasma 5 (workspace.clientList(), scripts at /<id>) and Plasma 6
// (workspace.windowList(), scripts at /Scripting/Script<id>) are both understood.
#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/window_system.h"

namespace mevro::kwin {

class ReportReceiver;

// One window as the listing script reports it.
struct KWinWindow {
  QString id;           // KWin's internal id (a UUID), stable while the window lives
  std::string caption;  // UTF-8
  std::string resourceClass;
  int pid = 0;
  ScreenRect frame;
  bool onScreen = true;  // not minimised and on the virtual desktop shown
  bool x11 = false;      // a program on Xwayland
  // Where the window's surface (with the shadows a program draws itself) begins.
  int surfaceLeft = 0;
  int surfaceTop = 0;
};

class KWinWindowSystem final : public WindowSystem {
 public:
  // The KWin of this session bus; nullptr when org.kde.KWin does not answer or offers no
  // scripting.
  static std::unique_ptr<KWinWindowSystem> connect(QDBusConnection bus = QDBusConnection::sessionBus());
  ~KWinWindowSystem() override;

  WindowSystemAbilities abilities() override;
  std::vector<TopLevelWindow> topLevelWindows() override;
  std::string windowTitle(WindowHandle window) override;
  std::string windowTitleUtf8(WindowHandle window) override;
  std::optional<ScreenRect> windowRect(WindowHandle window) override;
  std::optional<ScreenRect> accessibleRectOnScreen(WindowHandle window, const ScreenRect& rect,
                                                   const std::optional<ScreenRect>& frame) override;
  int windowProcess(WindowHandle window) override;
  bool windowOnScreen(WindowHandle window) override;
  WindowHandle desktopWindow() override;
  std::optional<DibSection> capture(const ScreenRect& rect) override;
  bool closeWindow(WindowHandle window) override;

  // The resource class (the program's name as KWin knows it) of a listed window.
  std::string windowClass(WindowHandle window);
  // The object path of ours that KWin's scripts report to.
  const QString& reportPath() const { return objectPath_; }
  // Why the last question failed, for logs and tests; empty after a success.
  const QString& lastError() const { return lastError_; }

 private:
  explicit KWinWindowSystem(QDBusConnection bus);

  // Runs `body` (JavaScript, reporting with report(text)) as a KWin script and returns
  // what it reported; nullopt when the script could not be run or did not answer in time.
  std::optional<QString> runScript(const QString& body);
  // Lists the windows again unless the list is younger than a moment.
  bool refresh(bool force = false);
  const KWinWindow* find(WindowHandle window);
  WindowHandle handleOf(const QString& id);

  QDBusConnection bus_;
  std::unique_ptr<ReportReceiver> receiver_;
  QString objectPath_;
  int scriptsRun_ = 0;
  QString lastError_;

  // The front-most window first.
  std::vector<std::pair<WindowHandle, KWinWindow>> windows_;
  ScreenRect screen_;
  std::chrono::steady_clock::time_point listedAt_{};
  bool listed_ = false;
  std::map<QString, WindowHandle> handles_;  // KWin id → our handle, for as long as we run
  WindowHandle nextHandle_ = 1;
};

}  // namespace mevro::kwin
