// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Other programs' windows seen from the main window: Auto add URL (CmdAutoAddUrl,
// mnuLVAutoAddUrl, the tray), the browser window manager (mnuToolsTask and the tray's
// mnuPopMenuIEManager) and the preview of the record picture (a click on ImgLogo). Owns
// the window system and the accessibility tree the program works with.
#include <QObject>
#include <QPointer>

#include <memory>

#include "core/capture/accessibility.h"
#include "core/capture/window_system.h"

class QLabel;

namespace mevro::gui {

class AutoAddDialog;
class BrowserWindowManager;
class ListPane;
class MainWindow;
class PreviewWindow;

class CaptureActions : public QObject {
  Q_OBJECT
 public:
  CaptureActions(MainWindow& window, ListPane& pane);
  ~CaptureActions() override;

  // The desktop's window system, or another one (tests); null returns to the desktop's.
  WindowSystem& windowSystem() { return *windows_; }
  void setWindowSystem(WindowSystem* windows) { windows_ = windows ? windows : desktop_.get(); }

  // The desktop's accessibility tree, or another one (tests); null returns to the desktop's.
  // Only set while no scan runs.
  void setAccessibilityTree(AccessibilityTree* tree) { tree_ = tree ? tree : desktopTree_.get(); }

  // CmdAutoAddUrl: hides the main window and opens the Auto add dialog, which scans at
  // once. Cancel shows the window again; so does OK when there is no tray icon to bring
  // it back. An open dialog is replaced.
  AutoAddDialog* openAutoAdd();
  AutoAddDialog* autoAddDialog() const;

  // mnuToolsTask: the manager of the windows of the browser in force; null when none
  // is open (the manager then closes at once) on a desktop that lists windows.
  BrowserWindowManager* showBrowserManager();
  BrowserWindowManager* browserManager() const;
  // FrmPrev for the record picture shown in ImgLogo; null when it shows none.
  PreviewWindow* showPreview();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* pictureLabel() const;

  MainWindow& window_;
  ListPane& pane_;
  std::unique_ptr<WindowSystem> desktop_;
  WindowSystem* windows_ = nullptr;
  QPointer<BrowserWindowManager> manager_;
  std::unique_ptr<AccessibilityTree> desktopTree_;
  AccessibilityTree* tree_ = nullptr;
  QPointer<AutoAddDialog> autoAdd_;
};

}  // namespace mevro::gui
