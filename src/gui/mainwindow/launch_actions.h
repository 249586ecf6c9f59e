// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening records and the configuration: the URL list's Open URL, Open URL new window,
// Execute command and Copy Url in Clipboard, the command box's default command, the
// browser definition and the colours and font of start-up, and the configuration dialog.
#include <QObject>
#include <QPointer>

#include "core/launch/launcher.h"
#include "core/launch/open_url.h"
#include "platform/desktop/desktop_launcher.h"

namespace mevro::gui {

class CatalogueViews;
class ConfigDialog;
class CommonDialogBackend;
class ButtonStrip;
class ListPane;
class MainWindow;

class LaunchActions : public QObject {
  Q_OBJECT
 public:
  // Starts programs through the desktop, on the records chosen in `views`.
  LaunchActions(MainWindow& window, CatalogueViews& views, ListPane& pane, ButtonStrip& buttons);
  ~LaunchActions() override;

  void openUrl();
  void openUrlNewWindow();
  void executeCommand();
  void copyUrl();
  // mnu1Options: shows the configuration dialog (one at a time).
  ConfigDialog* showConfiguration();
  ConfigDialog* configDialog() const;

  // BRWRead at start-up: the desktop's default browser is asked for once (its answer
  // comes later, see setBuiltinBrowser), then the definition of setting 10 is loaded and
  // its name shown.
  void loadBrowser();
  // The desktop's default browser became known.
  void setBuiltinBrowser(const BrowserDefinition& browser);
  // Another launcher and other dialogs behind the file, colour and font choices (tests).
  void setLauncher(Launcher* launcher) { launcher_ = launcher ? launcher : &desktop_; }
  void setDialogBackend(CommonDialogBackend* dialogs) { dialogs_ = dialogs; }

 private:
  void finish(const LaunchOutcome& outcome);
  void showBrowserName();

  MainWindow& window_;
  ListPane& pane_;
  ButtonStrip& buttons_;
  CatalogueViews& views_;
  platform::DesktopLauncher desktop_;
  Launcher* launcher_ = &desktop_;
  CommonDialogBackend* dialogs_ = nullptr;
  bool builtinKnown_ = false;
  QPointer<ConfigDialog> config_;
};

}  // namespace mevro::gui
