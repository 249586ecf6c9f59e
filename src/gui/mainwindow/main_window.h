#pragma once
// FrmMevro: the main window. It owns the run — start-up, autosave, the close decision
// and the shutdown — and holds the widgets and menus that the feature controllers
// (views, Section operations, opening, secret data, ...) fill and connect to.
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/storage/catalogue.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QSystemTrayIcon;
class QTabBar;
class QTimer;
class QToolButton;
class QTreeView;

namespace mevro::platform {
class UnixSignals;
}

namespace mevro::gui {

class CatalogueViews;
class CommandTable;
class FindActions;
class FindPanelWidget;
class LayoutActions;
class LaunchActions;
class PasswordFrame;
class RecordDetailsWidget;
class Prompter;
class ProtectionActions;

// Every entry of the main menu and of the three pop-up menus, named as the program names them.
struct MainMenus {
  // File
  QMenu* mnu1 = nullptr;
  QAction* nmu1New = nullptr;
  QAction* mnu1EditSec = nullptr;
  QAction* mnu1DelSec = nullptr;
  QAction* mnu1LeftSec = nullptr;
  QAction* mnu1RightSec = nullptr;
  QAction* mnu1Hide = nullptr;
  QAction* mnu1Exit = nullptr;
  // Exchange
  QMenu* mnu1Exch = nullptr;
  QMenu* mnu1Sav = nullptr;
  QAction* mnu1SavSec = nullptr;
  QAction* mnu1SavSubSec = nullptr;
  QMenu* mnu1Load = nullptr;
  QAction* mnu1LoadSec = nullptr;
  QAction* mnu1LoadSubSec = nullptr;
  QAction* mnu1SavBookmarks = nullptr;
  QAction* mnu1LoadBookmarks = nullptr;
  QMenu* mnu1ExportSec = nullptr;
  QAction* mnu1SaveToHtml = nullptr;
  QAction* mnu1SaveToTxt = nullptr;
  QAction* mnu1FindInFile = nullptr;
  QAction* mnu1FindInFileAll = nullptr;
  QAction* mnu1Favor = nullptr;
  QAction* mnu1FromMevro = nullptr;
  QAction* mnu1mergerSec = nullptr;
  QMenu* mnu1CreateLink = nullptr;
  QAction* mnu1Create_other = nullptr;
  // Configuration
  QMenu* mnu1Config = nullptr;
  QAction* mnu1Options = nullptr;
  QAction* mnu1SavePosition = nullptr;
  QAction* mnu1SavePositionLV = nullptr;
  // View
  QMenu* mnu1View = nullptr;
  QMenu* mnu1ViewSection = nullptr;
  QAction* mnu1ViewTab = nullptr;
  QAction* mnu1ViewMaxBut = nullptr;
  QAction* mnu1ViewFlatBut = nullptr;
  QAction* mnu1ViewFindsPanel = nullptr;
  // Service
  QMenu* mnuTools = nullptr;
  QAction* mnuToolsSecret = nullptr;
  QAction* mnuToolsTask = nullptr;
  // Help
  QMenu* mnu1Help = nullptr;
  QAction* mnu1HelpSpr = nullptr;
  QAction* mnu1About = nullptr;

  // URL list pop-up
  QMenu* mnuLV1 = nullptr;
  QAction* mnuLVOpenUrl = nullptr;
  QAction* mnuLVOpenUrlNewW = nullptr;
  QAction* mnuLVCommand = nullptr;
  QAction* mnuLVAddUrl = nullptr;
  QAction* mnuLVAutoAddUrl = nullptr;
  QAction* mnuLVCutUrl = nullptr;
  QAction* mnuLVCopyUrl = nullptr;
  QAction* mnuLVCopyUrlClipboard = nullptr;
  QAction* mnuLVEditUrl = nullptr;
  QAction* mnuLVDeleteUrl = nullptr;

  // Subsection list pop-up
  QMenu* mnuTV = nullptr;
  QAction* mnuTVNew = nullptr;
  QAction* mnuTVEdit = nullptr;
  QAction* mnuTVCutSec = nullptr;
  QAction* mnuTVCopySec = nullptr;
  QAction* mnuTVSave = nullptr;
  QAction* mnuTVLoad = nullptr;
  QAction* mnuTVDel = nullptr;

  // Tray menu
  QMenu* mnuPopMenu = nullptr;
  QAction* mnuPopMenuShow = nullptr;
  QAction* mnuPopMenuAddUrl = nullptr;
  QAction* mnuPopMenuAutoAddUrl = nullptr;
  QAction* mnuPopMenuIEManager = nullptr;
  QAction* mnuPopMenuInfo = nullptr;
  QAction* mnuPopMenuAbout = nullptr;
  QAction* mnuPopMenuExit = nullptr;
};

// The controls of the window body.
struct MainControls {
  QTabBar* TabS1 = nullptr;
  QListView* TV1 = nullptr;         // Subsection list (icon list)
  QTreeView* LV1 = nullptr;         // URL list (report: address, description, date, picture)
  RecordDetailsWidget* recordDetails = nullptr;  // TxtOp, ImgLogo, ComboVCommand
  QCheckBox* ChkSecretno = nullptr;  // protection of the current Section
  PasswordFrame* passwordFrame = nullptr;  // FrameEnterPass of a locked Section
  QSplitter* splitter = nullptr;     // FramSptitter
  QLabel* LblPanel = nullptr;
  QLabel* LblBRW = nullptr;          // name of the browser in use
  // Record and Subsection buttons
  QToolButton* CmdAdd = nullptr;
  QToolButton* CmdAutoAddUrl = nullptr;
  QToolButton* CmdCut = nullptr;
  QToolButton* CmdCopy = nullptr;
  QToolButton* CmdEdit = nullptr;
  QToolButton* CmdDel = nullptr;
  QToolButton* CmdAddSubSec = nullptr;
  QToolButton* CmdEditSubSec = nullptr;
  QToolButton* CmdDelSubSec = nullptr;
  QToolButton* CmdShowFind = nullptr;
  // Find panel
  FindPanelWidget* findPanel = nullptr;
  QFrame* FrameFindsPanel = nullptr;
  QLineEdit* TxtFind = nullptr;
  QCheckBox* ChkFindUrl = nullptr;
  QCheckBox* ChkFindDescr = nullptr;
  QCheckBox* ChkFindDate = nullptr;
  QCheckBox* ChkFindPicture = nullptr;
  QRadioButton* OptFindAll = nullptr;
  QRadioButton* OptFindSector = nullptr;
  QRadioButton* OptFindSubSector = nullptr;
  QToolButton* CmdDelDublikat = nullptr;
  // Status bar panels 1..5 (index 0..4); panel 3 shows the modified mark.
  QLabel* panels[5] = {};
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window works on `catalogue` and asks its questions through `prompter`; both must
  // outlive it.
  MainWindow(Catalogue& catalogue, Prompter& prompter, QWidget* parent = nullptr);
  ~MainWindow() override;

  Catalogue& catalogue() { return catalogue_; }
  Prompter& prompter() { return prompter_; }
  MainMenus& menus() { return menus_; }
  MainControls& controls() { return controls_; }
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

  // The modified mark in status panel 3, refreshed from the catalogue.
  void refreshModifiedMark();
  // Status panel text (panel 1..5).
  void setPanel(int panel, const QString& text);
  QString panel(int panel) const;

  // Shows a core outcome's message (OK button, no title) when it failed; returns its success.
  bool report(const Outcome& outcome);

  // The autosave timer (60 s); tests shorten it.
  QTimer* autosaveTimer() const { return autosave_; }
  void autosave();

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
  // offer shows and hides the window). A click while one is handled does nothing.
  void trayDoubleClicked();
  // Whether the window can hide to the tray. Without a tray nothing could bring a hidden
  // window back, so the close button then ends the program. Set before startUp(); tests
  // and desktops without a notification area use it.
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
  // The current Section's lines were replaced (a load or a Section operation).
  void sectionLoaded();
  // The language texts were applied; controllers re-apply theirs.
  void textsApplied();
  // updateCommandStates() ran: controllers set the states of their own commands.
  void commandStatesUpdated();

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

  Catalogue& catalogue_;
  Prompter& prompter_;
  MainMenus menus_;
  MainControls controls_;
  QPointer<CatalogueViews> views_;
  CommandTable* commands_ = nullptr;
  QTimer* autosave_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  bool exiting_ = false;
  bool shutDown_ = false;
  bool startedUp_ = false;
  bool trayBusy_ = false;
  bool trayAvailable_ = false;
  bool firstRun_ = false;
  bool remembersPlace_ = false;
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
