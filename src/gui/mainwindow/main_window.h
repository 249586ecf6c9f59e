// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmMevro: the main window. It owns the run — start-up, autosave, the close decision
// and the shutdown — and puts together its parts (button strip, Find panel, Section
// tabs, list pane, status panels), each owning its controls, and the feature controllers
// (views, Section operations, opening, secret data, ...), each made with the parts it
// works on. Tests reach the controls by their object names.
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/storage/catalogue.h"

class QSystemTrayIcon;
class QTimer;

namespace mevro::platform {
class UnixSignals;
class TrayHostWatcher;
}  // namespace mevro::platform

namespace mevro::gui {

class ButtonStrip;
class CatalogueSession;
class CatalogueViews;
class CommandTable;
class FindActions;
class FindPanelWidget;
class LayoutActions;
class LaunchActions;
class ListPane;
class Prompter;
class ProtectionActions;
class SectionTabBar;
class StatusPanels;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window works on `catalogue` and asks its questions through `prompter`; both must
  // outlive it.
  MainWindow(Catalogue& catalogue, Prompter& prompter, QWidget* parent = nullptr);
  ~MainWindow() override;

  Catalogue& catalogue() { return catalogue_; }
  Prompter& prompter() { return prompter_; }
  // Every change of the catalogue runs through the session, which announces it to the
  // views, the status panels, the "*" mark and the command states.
  CatalogueSession& session() { return *session_; }
  // The Section tabs, Subsection list and URL list (refills, selection, SelectSection).
  CatalogueViews& views();
  // Every command of the menus, the buttons and the tray (command_table.h).
  CommandTable& commands() { return *commands_; }
  // Which commands can run now, and the check marks of the menus: the one place that
  // decides it. Runs before a menu opens or a command runs, and after the views or the
  // lock of the Section change.
  void updateCommandStates();

  // The start-up sequence: tabs, Section 1, settings, layout, protection, appearance,
  // language, browser. Messages of failed reads are shown as they occur.
  void startUp();
  // The shutdown sequence (window size, settings, the current Section, protection flags);
  // runs once, whatever ends the program. Failures are shown when `interactive`, else
  // written to standard error.
  void shutDown(bool interactive = true);
  bool isShutDown() const { return shutDown_; }
  // True once start-up has run to its end.
  bool isStartedUp() const { return startedUp_; }

  // Exit (menu or tray): closing really ends the program.
  void exitProgram();
  bool exiting() const { return exiting_; }

  // The modified mark in status panel 3 follows the session; this reads the catalogue
  // again for a change made outside it.
  void refreshModifiedMark();
  // Status panel text (panel 1..5).
  void setPanel(int panel, const QString& text);
  QString panel(int panel) const;

  // Shows a core outcome's message (OK button, no title) when it failed; returns its success.
  bool report(const Outcome& outcome);

  // The autosave timer (60 s); tests shorten it. A tick writes nothing on a folder that
  // cannot be written, nor while long work changes the catalogue (the mark stays, and the
  // next tick writes).
  QTimer* autosaveTimer() const { return autosave_; }
  void autosave();

  // Long work that changes the catalogue on its own copy and the data folder's files is
  // running: until it ends, the commands that change the data folder rest (the tray's and
  // the second copy's requests included) and the autosave waits.
  void setLongWorkRunning(bool running);
  bool longWorkRunning() const { return longWork_; }

  // The command box follows LstMevroCmd and selects the default command.
  void fillCommandBox();
  // ColorFon: colours and font of settings 12 to 16 for the lists and the boxes below them.
  void applyAppearance();

  // Loads the language of option 1 and applies the texts of the main window.
  void loadLanguage();
  void applyTexts();
  // A text of the language table (built-in English, or the loaded file).
  QString text(Text id) const;
  QString text(Text id, const char* builtinEnglish) const;

  // Shows and raises the window (second copy, tray).
  void showAndRaise();
  // mevro --auto-add: the Auto add command; while it cannot run (a locked Section) the
  // window is shown instead.
  void autoAdd();
  void toggleVisible();
  void openHelp();
  // The pop-up menu of the focused control, as the keyboard opens it (Shift+F10).
  void openFocusMenu();

  QSystemTrayIcon* trayIcon() const { return tray_; }
  // A double click on the tray icon: Show/Hide while the Section is locked, else what
  // setting 9 chooses (Show/Hide, Add URL, Auto add URL; a choice the program does not
  // offer, or cannot run now, shows and hides the window). A click while one is handled
  // does nothing.
  void trayDoubleClicked();
  // Whether the window can hide to the tray. Without a tray nothing could bring a hidden
  // window back, so the close button then ends the program. On X11 it follows the tray as
  // it comes and goes; tests set it before startUp().
  bool trayAvailable() const { return trayAvailable_; }
  void setTrayAvailable(bool available) { trayAvailable_ = available; }
  // The data folder was made by this start: the window opens at a size that suits the
  // screen instead of the stored default. Set before startUp().
  void setFirstRun(bool firstRun) { firstRun_ = firstRun; }
  // The place the user was (Section, Subsection, record, window position) comes back at
  // start-up and is kept at shutdown, in the user's configuration (remembered_place.h).
  // Set before startUp(); the program sets it, tests that look at it too.
  void setRemembersPlace(bool remembers) { remembersPlace_ = remembers; }

 signals:
  // The current Section's lines were replaced (a load or a Section operation), after the
  // views were filled again: relays the session's sectionReplaced.
  void sectionLoaded();
  // The language texts were applied; controllers re-apply theirs.
  void textsApplied();
  // updateCommandStates() ran: controllers set the states of their own commands.
  void commandStatesUpdated();
  // The shutdown begins: long work ends now (stopped, and its result taken over), before
  // anything is written.
  void shuttingDown();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void buildTray();
  void buildTabs();
  void applyWindowSize();
  void fitToScreen();
  void keepOnScreen();
  void restorePlace();
  void keepPlace();
  void storeWindowSize();
  void applyViewOptions();
  void onTrayActivated(int reason);
  // A system tray started or ended after the window was made.
  void onTrayHostChanged(bool present);
  void showReadOnlyFolder();

  Catalogue& catalogue_;
  Prompter& prompter_;
  CatalogueSession* session_ = nullptr;
  // The parts of the window body, each owning its controls.
  ButtonStrip* buttons_ = nullptr;
  FindPanelWidget* findPanel_ = nullptr;
  SectionTabBar* tabBar_ = nullptr;
  ListPane* listPane_ = nullptr;
  StatusPanels* statusPanels_ = nullptr;
  QPointer<CatalogueViews> views_;
  CommandTable* commands_ = nullptr;
  QTimer* autosave_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  platform::TrayHostWatcher* trayHost_ = nullptr;
  bool exiting_ = false;
  bool shutDown_ = false;
  bool startedUp_ = false;
  bool trayBusy_ = false;
  bool trayAvailable_ = false;
  bool statusNotifierTray_ = false;
  bool firstRun_ = false;
  bool remembersPlace_ = false;
  bool longWork_ = false;
  // The feature controllers, made with what each needs; the window runs their parts of
  // start-up and shutdown.
  QPointer<ProtectionActions> protection_;
  QPointer<LaunchActions> launch_;
  QPointer<FindActions> find_;
  QPointer<LayoutActions> layout_;
  std::vector<QPointer<QObject>> controllers_;
};

// Connects the termination signals, the desktop's logout and the end of the event loop
// to the window's shutdown, so that every way out saves like Exit.
void connectShutdownTriggers(MainWindow& window, platform::UnixSignals& unixSignals);

}  // namespace mevro::gui
