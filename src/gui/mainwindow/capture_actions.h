#pragma once
// Other programs' windows seen from the main window: the browser window manager
// (mnuToolsTask and the tray's mnuPopMenuIEManager) and the preview of the record
// picture (a click on ImgLogo). Owns the window system the program works with.
#include <QObject>
#include <QPointer>

#include <memory>

#include "core/capture/window_system.h"

class QLabel;

namespace mevro::gui {

class BrowserWindowManager;
class MainWindow;
class PreviewWindow;

class CaptureActions : public QObject {
  Q_OBJECT
 public:
  explicit CaptureActions(MainWindow& window);
  ~CaptureActions() override;

  // The desktop's window system, or another one (tests); null returns to the desktop's.
  WindowSystem& windowSystem() { return *windows_; }
  void setWindowSystem(WindowSystem* windows) { windows_ = windows ? windows : desktop_.get(); }

  // mnuToolsTask: the manager of the windows of the browser in force; null when none
  // is open (the manager then closes at once).
  BrowserWindowManager* showBrowserManager();
  BrowserWindowManager* browserManager() const;
  // FrmPrev for the record picture shown in ImgLogo; null when it shows none.
  PreviewWindow* showPreview();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* pictureLabel() const;

  MainWindow& window_;
  std::unique_ptr<WindowSystem> desktop_;
  WindowSystem* windows_ = nullptr;
  QPointer<BrowserWindowManager> manager_;
};

}  // namespace mevro::gui
