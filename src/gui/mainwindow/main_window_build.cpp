// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "gui/common/prompter.h"
#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/button_strip.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/list_pane.h"
#include "gui/mainwindow/section_tab_bar.h"
#include "gui/mainwindow/status_panels.h"

// Building the controls and menus of the main window.
namespace mevro::gui {

namespace {
// The program's home page, which About links to.
constexpr char kHomePage[] = "https://github.com/mevro/mevro";
}  // namespace

void MainWindow::buildControls() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(4, 4, 4, 0);
  outer->setSpacing(4);

  auto* lblPanel = new QLabel(central);
  lblPanel->setObjectName(QStringLiteral("LblPanel"));
  lblPanel->hide();

  buttons_ = new ButtonStrip(central);
  outer->addWidget(buttons_);

  findPanel_ = new FindPanelWidget(central);
  findPanel_->hide();
  outer->addWidget(findPanel_);

  tabBar_ = new SectionTabBar(central);
  tabBar_->setObjectName(QStringLiteral("TabS1"));
  tabBar_->setExpanding(false);
  tabBar_->setDrawBase(true);
  tabBar_->addTab(QStringLiteral("111"));
  outer->addWidget(tabBar_);

  listPane_ = new ListPane(central);
  outer->addWidget(listPane_, 1);
  setCentralWidget(central);

  statusPanels_ = new StatusPanels(*statusBar());
}

void MainWindow::buildMenus() {
  commands_ = new CommandTable(*this);
  auto& t = *commands_;
  // Buttons run the commands they share with the menus.
  buttons_->bindCommands(t);

  // The window's own commands.
  t.setHandler(Command::Exit, [this] { exitProgram(); });
  t.setHandler(Command::TrayExit, [this] { exitProgram(); });
  // Hidden, the window comes back from the tray; without a tray it is minimised instead,
  // so that it is never out of reach.
  t.setHandler(Command::Hide, [this] {
    if (trayAvailable_)
      hide();
    else
      showMinimized();
  });
  t.setHandler(Command::TrayShow, [this] { toggleVisible(); });
  t.setHandler(Command::PreviousSection, [this] { views().selectSection(catalogue_.currentSection - 1); });
  t.setHandler(Command::NextSection, [this] { views().selectSection(catalogue_.currentSection + 1); });
  t.setHandler(Command::HelpContents, [this] { openHelp(); });
  t.setHandler(Command::About, [this] {
    // Rich text, so that the home page is a link the box opens in the browser.
    const QString folder = QString::fromStdString(catalogue_.folder().root().string());
    const QString home = QString::fromLatin1(kHomePage);
    prompter_.message(this,
                      QStringLiteral("<p><b>Mevro %1</b><br>%2</p><p>%3 %4</p><p>%5<br><a href=\"%6\">%6</a></p>"
                                     "<p>Licence: GNU GPL version 3 or later (GPL-3.0-or-later)</p>")
                          .arg(QStringLiteral(MEVRO_VERSION), text(Text::AboutProgram).toHtmlEscaped(),
                               text(Text::DataFolderLabel).toHtmlEscaped(), folder.toHtmlEscaped(),
                               text(Text::AboutContact).toHtmlEscaped(), home),
                      text(Text::About), QMessageBox::Information);
  });
  t.setStateUpdater([this] { updateCommandStates(); });
}

void MainWindow::updateCommandStates() {
  if (!commands_ || !views_) return;
  auto& t = *commands_;
  // The commands that change the data folder rest on a folder this process cannot write
  // and while long work changes the catalogue (the table keeps them so, see kChanges).
  t.setChangesAllowed(!catalogue_.folderReadOnly() && !longWork_);
  // A Section whose file could not be read is read-only: its commands rest as when locked.
  // One of a folder that cannot be written is still read, searched and exported.
  const bool locked = catalogue_.section.locked() || (catalogue_.section.readOnly() && !catalogue_.folderReadOnly());
  const int section = catalogue_.currentSection;
  const int sections = catalogue_.sectionCount();
  const int subsections = views_->subsectionCount();
  // A record is focused in the URL list; the record buttons wait until one is chosen
  // (clicked or moved to) after each refill.
  const bool focused = views_->selectedRow() > 0;
  const bool chosen = views_->recordChosen();

  t.setEnabled(Command::RenameSection, !locked);
  t.setEnabled(Command::DeleteSection, !locked);
  t.setEnabled(Command::MoveSectionLeft, section > 1);
  t.setEnabled(Command::MoveSectionRight, section < sections);
  t.setEnabled(Command::PreviousSection, section > 1);
  t.setEnabled(Command::NextSection, section < sections);
  t.menu(Menu::Exchange)->menuAction()->setEnabled(!locked);

  for (Command c : {Command::OpenUrl, Command::OpenUrlNewWindow, Command::ExecuteCommand, Command::CopyUrlToClipboard})
    t.setEnabled(c, focused);
  for (Command c : {Command::CutUrl, Command::CopyUrl, Command::EditUrl, Command::DeleteUrl})
    t.setEnabled(c, focused, chosen);
  for (Command c :
       {Command::AddUrl, Command::AutoAddUrl, Command::PasteUrl, Command::TrayAddUrl, Command::TrayAutoAddUrl})
    t.setEnabled(c, !locked);

  t.setEnabled(Command::NewSubsection, !locked);
  t.setEnabled(Command::RenameSubsection, !locked);
  t.setEnabled(Command::DeleteSubsection, !locked && subsections > 1);
  t.setEnabled(Command::CutSubsection, subsections > 1 && sections > 1);
  t.setEnabled(Command::CopySubsection, subsections > 1 && sections > 1);
  t.setEnabled(Command::MergeSections, sections > 1);
  t.setEnabled(Command::LoadSubsection, subsections > 0 && views_->currentSubsectionPosition() > 0);
  t.setEnabled(Command::SaveSubsection, views_->rowCount() > 0);

  // Check marks: the default action of a double click on a record, and of one on the tray icon.
  const int record = catalogue_.prefs.options.integer(kOptDoubleClickAction);
  t.setChecked(Command::OpenUrl, record == 1);
  t.setChecked(Command::OpenUrlNewWindow, record == 2);
  t.setChecked(Command::ExecuteCommand, record == 3);
  const int tray = catalogue_.prefs.options.integer(kOptTrayDoubleClick);
  t.setChecked(Command::TrayShow, tray == 1);
  t.setChecked(Command::TrayAddUrl, tray == 2);
  t.setChecked(Command::TrayAutoAddUrl, tray == 3);
  t.action(Command::TrayShow)->setText(isVisible() ? text(Text::Hide) : text(Text::Show));
  emit commandStatesUpdated();
}

}  // namespace mevro::gui
