// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/launch_actions.h"

#include "gui/mainwindow/button_strip.h"
#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeView>

#include "core/config/browser_page.h"
#include "core/launch/default_browser.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/config/appearance.h"
#include "gui/config/config_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/record_details_widget.h"
#include "platform/desktop/default_browser_query.h"
#include "platform/desktop/desktop_launcher.h"

namespace mevro::gui {

// Routes the four record commands and Options through the command table, stores each choice in the
// record details' command box as the default command setting, and sends failures the desktop
// reports later to the prompter.
LaunchActions::LaunchActions(MainWindow& window, CatalogueViews& views, ListPane& pane, ButtonStrip& buttons)
    : QObject(&window), window_(window), pane_(pane), buttons_(buttons), views_(views) {
  auto& commands = window_.commands();
  commands.setHandler(Command::OpenUrl, [this] { openUrl(); });
  commands.setHandler(Command::OpenUrlNewWindow, [this] { openUrlNewWindow(); });
  commands.setHandler(Command::ExecuteCommand, [this] { executeCommand(); });
  commands.setHandler(Command::CopyUrlToClipboard, [this] { copyUrl(); });
  commands.setHandler(Command::Options, [this] { showConfiguration(); });
  connect(pane_.recordDetails(), &RecordDetailsWidget::commandChosen, this, [this](int index) {
    // A negative index (no entry chosen) leaves the stored default command as it was.
    if (index >= 0) window_.catalogue().prefs.options.set(kOptDefaultCommand, std::to_string(index));
  });
  // The desktop's handler reports its failure after the command has returned.
  desktop_.openFailed = [self = QPointer<LaunchActions>(this)](const std::string& message) {
    // The QPointer is null once this object is destroyed, so a failure reported afterwards is
    // dropped instead of reaching a destroyed window_.
    if (self)
      self->window_.prompter().message(
          &self->window_, fromUtf8(localizedLaunchMessage(self->window_.catalogue().prefs.language, message)));
  };
}

LaunchActions::~LaunchActions() = default;

ConfigDialog* LaunchActions::configDialog() const { return config_; }

// A failed launch shows its message in the catalogue's language and leaves the window as it is;
// otherwise the window is hidden only when the outcome asks for it.
void LaunchActions::finish(const LaunchOutcome& outcome) {
  if (outcome.result == LaunchOutcome::Result::Failed) {
    window_.prompter().message(&window_,
                               fromUtf8(localizedLaunchMessage(window_.catalogue().prefs.language, outcome.message)));
    return;
  }
  // Without a tray icon nothing would bring a hidden window back.
  if (outcome.hideWindow && window_.trayAvailable()) window_.hide();
}

void LaunchActions::openUrl() {
  const auto record = views_.selectedRecord();
  // Every record command does nothing when no record is selected.
  if (!record) return;
  finish(openAddress(window_.catalogue().folder(), record->address, *launcher_));
}

void LaunchActions::openUrlNewWindow() {
  const auto record = views_.selectedRecord();
  if (!record) return;
  const Catalogue& catalogue = window_.catalogue();
  finish(openInNewWindow(catalogue.folder(), catalogue.prefs.browser, record->address, *launcher_));
}

void LaunchActions::executeCommand() {
  const auto record = views_.selectedRecord();
  const int k = pane_.recordDetails()->currentCommand();
  const Catalogue& catalogue = window_.catalogue();
  // Command box entry k runs prefs.commands[k + 1], so entry 0 of the list is never run from here:
  // with three entries, k = 1 runs commands[2], while k = 2 gives 3 >= 3 and nothing runs; the
  // command is started in the user's home folder.
  if (!record || k < 0 || static_cast<std::size_t>(k) + 1 >= catalogue.prefs.commands.size()) return;
  finish(runCommand(catalogue.prefs.commands[static_cast<std::size_t>(k) + 1], record->address,
                    QDir::homePath().toStdString(), *launcher_));
}

void LaunchActions::copyUrl() {
  const auto record = views_.selectedRecord();
  if (!record) return;
  // The clipboard is emptied first, then given the record's address.
  QGuiApplication::clipboard()->clear();
  QGuiApplication::clipboard()->setText(fromBytes(record->address));
}

void LaunchActions::loadBrowser() {
  Catalogue& catalogue = window_.catalogue();
  // Only the first call sets up the fallback browser and starts the desktop query; the query is a
  // child of this object, and its found signal may arrive at any later time through
  // setBuiltinBrowser.
  if (!builtinKnown_) {
    builtinKnown_ = true;
    // The desktop names its default browser when it gets to it; start-up goes on with
    // the fallback meanwhile.
    catalogue.prefs.builtinBrowser = fallbackBrowserDefinition();
    // Until a definition file is read the built-in browser stands, so a missing .brw
    // still leaves a browser to open new windows with.
    catalogue.prefs.browser = catalogue.prefs.builtinBrowser;
    auto* query = new platform::DefaultBrowserQuery(this);
    connect(query, &platform::DefaultBrowserQuery::found, this, &LaunchActions::setBuiltinBrowser);
    query->start();
  }
  // The definition is read after the fallback has been put in place, so a readable definition file
  // replaces it, and later calls only reload the definition and its name.
  loadBrowserDefinition(catalogue);
  showBrowserName();
}

void LaunchActions::setBuiltinBrowser(const BrowserDefinition& browser) {
  Catalogue& catalogue = window_.catalogue();
  // The built-in browser in use (chosen, or standing in for a missing file) is replaced.
  const bool inUse = catalogue.prefs.browser.program == catalogue.prefs.builtinBrowser.program &&
                     catalogue.prefs.browser.name == catalogue.prefs.builtinBrowser.name;
  catalogue.prefs.builtinBrowser = browser;
  if (inUse) {
    catalogue.prefs.browser = browser;
    catalogue.prefs.browser.framePath.clear();
    catalogue.prefs.browser.urlPath.clear();
  }
  showBrowserName();
}

void LaunchActions::showBrowserName() {
  const std::string& name = window_.catalogue().prefs.browser.name;
  // The unnamed browser shows the localized "web browser" text on the button instead of its stored
  // name.
  buttons_.setBrowserName(name == kUnnamedBrowser ? window_.text(Text::WebBrowser) : fromBytes(name));
}

// config_ is a QPointer and the dialog deletes itself on close, so config_ turns null and the next
// call builds a new dialog; while it exists, the same one is shown, raised and activated.
ConfigDialog* LaunchActions::showConfiguration() {
  if (!config_) {
    ConfigServices services;
    services.prompter = &window_.prompter();
    services.launcher = launcher_;
    services.dialogs = dialogs_;
    services.readLanguage = [this] { window_.loadLanguage(); };
    services.colorFon = [this] {
      window_.applyAppearance();
      showBrowserName();
    };
    services.commandsChanged = [this] { window_.fillCommandBox(); };
    // The dialog reads the URL list's current background, text colour and font through this
    // callback, so it shows what the list uses now.
    services.listAppearance = [this](QColor& background, QColor& text, QFont& font) {
      const QTreeView* list = pane_.urlList();
      background = list->palette().color(QPalette::Base);
      text = list->palette().color(QPalette::Text);
      font = list->font();
    };
    config_ = new ConfigDialog(window_.catalogue(), std::move(services), &window_);
    config_->setAttribute(Qt::WA_DeleteOnClose);
    // Qt::Window makes it a top-level window of its own, though it is parented to the main window.
    config_->setWindowFlag(Qt::Window);
  }
  config_->show();
  config_->raise();
  config_->activateWindow();
  return config_;
}

}  // namespace mevro::gui
