// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/capture_actions.h"

#include "gui/mainwindow/list_pane.h"

#include <QLabel>
#include <QMouseEvent>

#include "gui/capture/auto_add_dialog.h"
#include "gui/capture/browser_window_manager.h"
#include "gui/capture/preview_window.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/record_details_widget.h"
#include "platform/x11/desktop_window_system.h"

namespace mevro::gui {

// windows_ and tree_ start as the desktop's own objects. Their initialisation depends on desktop_
// and desktopTree_ being declared before them. The picture label, if the details pane has one, is
// watched for clicks.
CaptureActions::CaptureActions(MainWindow& window, ListPane& pane)
    : QObject(&window),
      window_(window),
      pane_(pane),
      desktop_(desktopWindowSystem()),
      windows_(desktop_.get()),
      desktopTree_(desktopAccessibilityTree()),
      tree_(desktopTree_.get()) {
  window_.commands().setHandler(Command::BrowserManager, [this] { showBrowserManager(); });
  window_.commands().setHandler(Command::AutoAddUrl, [this] { openAutoAdd(); });
  if (QLabel* logo = pictureLabel()) logo->installEventFilter(this);
}

// The destructor body runs before desktop_ and desktopTree_ are destroyed.
CaptureActions::~CaptureActions() {
  // The manager and the dialog work on the window system that goes with this object.
  delete manager_.data();
  delete autoAdd_.data();
}

// An open dialog is closed, not deleted, and its QPointer is replaced. The main window is hidden
// first. The dialog is given the current Subsection's position as it is now.
AutoAddDialog* CaptureActions::openAutoAdd() {
  if (autoAdd_) autoAdd_->close();
  window_.hide();
  autoAdd_ = new AutoAddDialog(window_.session(), window_.prompter(), window_.views().currentSubsectionPosition(),
                               *windows_, *tree_, &window_);
  connect(autoAdd_, &AutoAddDialog::newSubsectionRequested, this,
          [this] { window_.commands().trigger(Command::NewSubsection); });
  // Cancel always shows the main window again; OK shows it only when there is no tray icon to
  // bring it back.
  connect(autoAdd_, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Rejected || !window_.trayAvailable()) window_.showAndRaise();
  });
  return autoAdd_;
}

AutoAddDialog* CaptureActions::autoAddDialog() const { return autoAdd_; }

// The earlier manager is deleted at once, not left to close on its own. open() is given the
// browser and language preferences and can return null.
BrowserWindowManager* CaptureActions::showBrowserManager() {
  if (manager_) {
    manager_->close();
    delete manager_.data();
  }
  const Catalogue& catalogue = window_.catalogue();
  manager_ = BrowserWindowManager::open(*windows_, catalogue.prefs.browser, catalogue.prefs.language, &window_);
  return manager_;
}

BrowserWindowManager* CaptureActions::browserManager() const { return manager_; }

// Looked up by name on every call; null when the details pane has no such label.
QLabel* CaptureActions::pictureLabel() const {
  return pane_.recordDetails()->findChild<QLabel*>(QStringLiteral("ImgLogo"));
}

// The preview blocks the whole application while it is shown.
PreviewWindow* CaptureActions::showPreview() {
  const QPixmap picture = pane_.recordDetails()->recordPicture();
  if (picture.isNull()) return nullptr;
  auto* preview = new PreviewWindow(picture, &window_);
  preview->setWindowModality(Qt::ApplicationModal);
  preview->show();
  return preview;
}

// Only a left-button release on ImgLogo opens the preview. The event is still passed on to the
// base class, so the label receives it as well.
bool CaptureActions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pictureLabel() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    showPreview();
  return QObject::eventFilter(watched, event);
}

}  // namespace mevro::gui
