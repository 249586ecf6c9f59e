// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every command of the main window, declared once: where it stands (menu, separator,
// check mark), its objectName and its text, the handler that runs it and the buttons and
// tray entries that run it too. A command without a handler is not offered: its entries,
// its buttons and any menu left empty are hidden. Whether a command can run right now is
// set by MainWindow::updateCommandStates(), the one place that computes it.
//
// Adding a command for a feature:
//   1. a value in `Command` and one row in kCommandRows (command_table.cpp), in menu
//      order: the menu it stands in, its objectName, its text (`Text::...`), a suffix
//      and flags;
//   2. its handler, where the feature's controller is made:
//        commands.setHandler(Command::X, [this] { ... });
//   3. if it can be unavailable, one line in MainWindow::updateCommandStates(); if it
//      changes the data folder, the flag kChanges in its row (nothing else: the table
//      then keeps it disabled on a read-only folder and while long work runs);
//   4. its keys and icon, if any, in kKeyRows (command_table.cpp): one table for all, so
//      that no key is given twice.
// Mnemonics are not written anywhere: they are given when a menu opens (mnemonics.h).
// A button or tray entry that runs the same command is bound with bindButton() or a
// row of kForwards; it follows the command's visibility and enabled state.
#include <QObject>

#include <array>
#include <functional>
#include <vector>

#include "core/storage/language.h"

class QAbstractButton;
class QAction;
class QMainWindow;
class QMenu;

namespace mevro::gui {

// The menus: the menu bar's, their submenus, and the three pop-up menus.
enum class Menu {
  None,            // no parent: a pop-up menu
  Bar,             // the menu bar
  File,            // mnu1
  Exchange,        // mnu1Exch
  ExchangeSave,    // mnu1Sav
  ExchangeLoad,    // mnu1Load
  ExportReports,   // mnu1ExportSec
  CreateLinks,     // mnu1CreateLink
  Configuration,   // mnu1Config
  View,            // mnu1View
  SectionButtons,  // mnu1ViewSection
  Service,         // mnuTools
  Help,            // mnu1Help
  UrlList,         // mnuLV1, the URL list's pop-up, also the menu bar's "URL"
  SubsectionList,  // mnuTV, the Subsection list's pop-up, also the menu bar's "Subsection"
  Tray,            // mnuPopMenu, the tray icon's menu
  Count
};

enum class Command {
  // File
  NewSection,
  RenameSection,
  DeleteSection,
  MoveSectionLeft,
  MoveSectionRight,
  PreviousSection,
  NextSection,
  Hide,
  Exit,
  // Exchange
  SaveSection,
  SaveSubsection,
  SaveBookmarks,
  LoadSection,
  LoadSubsection,
  LoadBookmarks,
  ReportHtml,
  ReportText,
  FindUrlInHtmlFiles,
  FindUrlInAllFiles,
  LoadFromFavorites,
  LoadFromBrowser,
  CreateLinksDoc,
  CreateLinksHtm,
  CreateLinksHtml,
  CreateLinksMht,
  CreateLinksXls,
  CreateLinksOther,
  LoadFromMevro,
  MergeSections,
  // Configuration
  Options,
  DefaultSize,
  SaveListPosition,
  // View
  TabButtons,
  MaxButtons,
  FlatButtons,
  FindPanel,
  FindNext,
  OnlyBadLinks,
  // Service
  SecretTable,
  BrowserManager,
  CheckLinksSubsection,
  CheckLinksSection,
  CheckLinksAll,
  // Help
  HelpContents,
  About,
  // URL list pop-up
  OpenUrl,
  OpenUrlNewWindow,
  ExecuteCommand,
  AddUrl,
  AutoAddUrl,
  CutUrl,
  CopyUrl,
  CopyUrlToClipboard,
  PasteUrl,
  EditUrl,
  DeleteUrl,
  CheckLinksSelected,
  OpenArchivedCopy,
  ReplaceWithFinalAddress,
  ReplaceWithArchivedAddress,
  // Subsection list pop-up
  NewSubsection,
  RenameSubsection,
  CutSubsection,
  CopySubsection,
  SaveSubsectionFromList,
  LoadSubsectionIntoList,
  DeleteSubsection,
  // Tray menu
  TrayShow,
  TrayAddUrl,
  TrayAutoAddUrl,
  TrayBrowserManager,
  TraySecretTable,
  TrayAbout,
  TrayExit,
  Count
};

class CommandTable : public QObject {
  Q_OBJECT
 public:
  // Builds every menu and entry of the table; the bar menus go into `window`'s menu bar.
  explicit CommandTable(QMainWindow& window);
  ~CommandTable() override;

  QAction* action(Command command) const;
  QMenu* menu(Menu menu) const;

  // The handler that runs a command; the command is offered from then on.
  void setHandler(Command command, std::function<void()> handler);
  // Whether a command has a handler (directly or through the command it forwards to).
  bool offered(Command command) const;
  // A button that runs a command: shown when the command is offered, enabled with it, its
  // tool tip the command's text.
  void bindButton(Command command, QAbstractButton* button);
  // Enables a command's entry and its buttons; the buttons can follow a stricter rule.
  void setEnabled(Command command, bool enabled) { setEnabled(command, enabled, enabled); }
  void setEnabled(Command command, bool entryEnabled, bool buttonsEnabled);
  void setChecked(Command command, bool checked);
  // Whether a command changes the data folder (its row says so; a forwarding entry follows
  // the command it runs).
  bool changes(Command command) const;
  // While changes are not allowed (a folder this process cannot write, or long work that
  // changes the catalogue elsewhere), every command that changes the data folder is
  // disabled whatever setEnabled() asks; allowed again, each takes the state last asked.
  void setChangesAllowed(bool allowed);
  bool changesAllowed() const { return changesAllowed_; }

  // Runs a command as its entry would, after the states are brought up to date: nothing
  // happens when it is not available.
  void trigger(Command command);
  // Called before a command runs and before a menu opens, to bring the states up to date.
  void setStateUpdater(std::function<void()> update) { updateStates_ = std::move(update); }

  // The texts of every menu, entry and button in the language loaded.
  void applyTexts(const LanguageTable& language);

 private:
  void showOffered();
  void applyEnabled(Command command);

  struct Entry {
    QAction* action = nullptr;
    std::function<void()> handler;
    std::vector<QAbstractButton*> buttons;
    // The states setEnabled() last asked for.
    bool entryWanted = true;
    bool buttonsWanted = true;
  };
  std::array<Entry, static_cast<std::size_t>(Command::Count)> entries_;
  std::array<QMenu*, static_cast<std::size_t>(Menu::Count)> menus_{};
  std::function<void()> updateStates_;
  bool changesAllowed_ = true;
};

}  // namespace mevro::gui
