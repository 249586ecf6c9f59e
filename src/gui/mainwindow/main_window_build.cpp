#include "gui/mainwindow/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/common/prompter.h"
#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/section_tab_bar.h"
#include "gui/mainwindow/record_details_widget.h"
#include "gui/mainwindow/record_list_view.h"

// Building the controls and menus of the main window.
namespace mevro::gui {

namespace {
QToolButton* makeButton(QWidget* parent, QStyle::StandardPixmap icon, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}
}  // namespace

void MainWindow::buildControls() {
  auto& c = controls_;
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(4, 4, 4, 0);
  outer->setSpacing(4);

  c.LblPanel = new QLabel(central);
  c.LblPanel->setObjectName(QStringLiteral("LblPanel"));
  c.LblPanel->hide();

  // Record and Subsection buttons across the top.
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(2);
  c.CmdAddSubSec = makeButton(central, QStyle::SP_FileDialogNewFolder, "CmdAddSubSec");
  c.CmdEditSubSec = makeButton(central, QStyle::SP_FileDialogDetailedView, "CmdEditSubSec");
  c.CmdDelSubSec = makeButton(central, QStyle::SP_DialogDiscardButton, "CmdDelSubSec");
  c.CmdAdd = makeButton(central, QStyle::SP_FileIcon, "CmdAdd");
  c.CmdAutoAddUrl = makeButton(central, QStyle::SP_BrowserReload, "CmdAutoAddUrl");
  c.CmdCut = makeButton(central, QStyle::SP_ArrowRight, "CmdCut");
  c.CmdCopy = makeButton(central, QStyle::SP_FileLinkIcon, "CmdCopy");
  c.CmdEdit = makeButton(central, QStyle::SP_FileDialogContentsView, "CmdEdit");
  c.CmdDel = makeButton(central, QStyle::SP_TrashIcon, "CmdDel");
  c.CmdShowFind = makeButton(central, QStyle::SP_FileDialogContentsView, "CmdShowFind");
  for (auto* b : {c.CmdAddSubSec, c.CmdEditSubSec, c.CmdDelSubSec}) buttons->addWidget(b);
  buttons->addSpacing(12);
  for (auto* b : {c.CmdAdd, c.CmdAutoAddUrl, c.CmdCut, c.CmdCopy, c.CmdEdit, c.CmdDel}) buttons->addWidget(b);
  buttons->addSpacing(12);
  buttons->addWidget(c.CmdShowFind);
  buttons->addStretch(1);
  c.LblBRW = new QLabel(central);
  c.LblBRW->setObjectName(QStringLiteral("LblBRW"));
  buttons->addWidget(c.LblBRW);
  outer->addLayout(buttons);

  // Find panel.
  c.findPanel = new FindPanelWidget(central);
  c.FrameFindsPanel = c.findPanel;
  c.TxtFind = c.findPanel->textBox();
  c.ChkFindUrl = c.findPanel->fieldBox(0);
  c.ChkFindDescr = c.findPanel->fieldBox(1);
  c.ChkFindDate = c.findPanel->fieldBox(2);
  c.ChkFindPicture = c.findPanel->fieldBox(3);
  c.OptFindAll = c.findPanel->scopeButton(FindScope::All);
  c.OptFindSector = c.findPanel->scopeButton(FindScope::Section);
  c.OptFindSubSector = c.findPanel->scopeButton(FindScope::Subsection);
  c.CmdDelDublikat = c.findPanel->duplicatesButton();
  c.FrameFindsPanel->hide();
  outer->addWidget(c.FrameFindsPanel);

  c.TabS1 = new SectionTabBar(central);
  c.TabS1->setObjectName(QStringLiteral("TabS1"));
  c.TabS1->setExpanding(false);
  c.TabS1->setDrawBase(true);
  c.TabS1->addTab(QStringLiteral("111"));
  outer->addWidget(c.TabS1);

  c.splitter = new QSplitter(Qt::Horizontal, central);
  c.splitter->setObjectName(QStringLiteral("FramSptitter"));
  c.splitter->setChildrenCollapsible(false);

  // Left pane: Subsection list, protection check box, password frame.
  auto* left = new QWidget(c.splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  c.TV1 = new QListView(left);
  c.TV1->setObjectName(QStringLiteral("TV1"));
  c.TV1->setViewMode(QListView::ListMode);
  c.TV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  leftLayout->addWidget(c.TV1, 1);
  c.passwordFrame = new PasswordFrame(left);
  c.passwordFrame->hide();
  leftLayout->addWidget(c.passwordFrame, 1);
  c.ChkSecretno = new QCheckBox(left);
  c.ChkSecretno->setObjectName(QStringLiteral("ChkSecretno"));
  leftLayout->addWidget(c.ChkSecretno);

  // Right pane: URL list, then description, picture and command box.
  auto* right = new QWidget(c.splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  c.LV1 = new RecordListView(right);
  c.LV1->setObjectName(QStringLiteral("LV1"));
  c.LV1->setRootIsDecorated(false);
  c.LV1->setUniformRowHeights(true);
  c.LV1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  c.LV1->setSelectionBehavior(QAbstractItemView::SelectRows);
  c.LV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  c.LV1->setAllColumnsShowFocus(true);
  rightLayout->addWidget(c.LV1, 1);
  c.recordDetails = new RecordDetailsWidget(right);
  rightLayout->addWidget(c.recordDetails);

  c.splitter->addWidget(left);
  c.splitter->addWidget(right);
  c.splitter->setStretchFactor(1, 1);
  outer->addWidget(c.splitter, 1);
  setCentralWidget(central);

  for (int i = 0; i < 5; ++i) {
    c.panels[i] = new QLabel(this);
    c.panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
    c.panels[i]->setMinimumWidth(i == 2 ? 16 : 60);
    statusBar()->addWidget(c.panels[i], i == 4 ? 1 : 0);
  }
}

void MainWindow::buildMenus() {
  commands_ = new CommandTable(*this);
  auto& t = *commands_;
  auto& m = menus_;
  m.mnu1 = t.menu(Menu::File);
  m.nmu1New = t.action(Command::NewSection);
  m.mnu1EditSec = t.action(Command::RenameSection);
  m.mnu1DelSec = t.action(Command::DeleteSection);
  m.mnu1LeftSec = t.action(Command::MoveSectionLeft);
  m.mnu1RightSec = t.action(Command::MoveSectionRight);
  m.mnu1Hide = t.action(Command::Hide);
  m.mnu1Exit = t.action(Command::Exit);
  m.mnu1Exch = t.menu(Menu::Exchange);
  m.mnu1Sav = t.menu(Menu::ExchangeSave);
  m.mnu1SavSec = t.action(Command::SaveSection);
  m.mnu1SavSubSec = t.action(Command::SaveSubsection);
  m.mnu1Load = t.menu(Menu::ExchangeLoad);
  m.mnu1LoadSec = t.action(Command::LoadSection);
  m.mnu1LoadSubSec = t.action(Command::LoadSubsection);
  m.mnu1SavBookmarks = t.action(Command::SaveBookmarks);
  m.mnu1LoadBookmarks = t.action(Command::LoadBookmarks);
  m.mnu1ExportSec = t.menu(Menu::ExportReports);
  m.mnu1SaveToHtml = t.action(Command::ReportHtml);
  m.mnu1SaveToTxt = t.action(Command::ReportText);
  m.mnu1FindInFile = t.action(Command::FindUrlInHtmlFiles);
  m.mnu1FindInFileAll = t.action(Command::FindUrlInAllFiles);
  m.mnu1Favor = t.action(Command::LoadFromFavorites);
  m.mnu1FromMevro = t.action(Command::LoadFromMevro);
  m.mnu1mergerSec = t.action(Command::MergeSections);
  m.mnu1CreateLink = t.menu(Menu::CreateLinks);
  m.mnu1Create_other = t.action(Command::CreateLinksOther);
  m.mnu1Config = t.menu(Menu::Configuration);
  m.mnu1Options = t.action(Command::Options);
  m.mnu1SavePosition = t.action(Command::DefaultSize);
  m.mnu1SavePositionLV = t.action(Command::SaveListPosition);
  m.mnu1View = t.menu(Menu::View);
  m.mnu1ViewSection = t.menu(Menu::SectionButtons);
  m.mnu1ViewTab = t.action(Command::TabButtons);
  m.mnu1ViewMaxBut = t.action(Command::MaxButtons);
  m.mnu1ViewFlatBut = t.action(Command::FlatButtons);
  m.mnu1ViewFindsPanel = t.action(Command::FindPanel);
  m.mnuTools = t.menu(Menu::Service);
  m.mnuToolsSecret = t.action(Command::SecretTable);
  m.mnuToolsTask = t.action(Command::BrowserManager);
  m.mnu1Help = t.menu(Menu::Help);
  m.mnu1HelpSpr = t.action(Command::HelpContents);
  m.mnu1About = t.action(Command::About);
  m.mnuLV1 = t.menu(Menu::UrlList);
  m.mnuLVOpenUrl = t.action(Command::OpenUrl);
  m.mnuLVOpenUrlNewW = t.action(Command::OpenUrlNewWindow);
  m.mnuLVCommand = t.action(Command::ExecuteCommand);
  m.mnuLVAddUrl = t.action(Command::AddUrl);
  m.mnuLVAutoAddUrl = t.action(Command::AutoAddUrl);
  m.mnuLVCutUrl = t.action(Command::CutUrl);
  m.mnuLVCopyUrl = t.action(Command::CopyUrl);
  m.mnuLVCopyUrlClipboard = t.action(Command::CopyUrlToClipboard);
  m.mnuLVEditUrl = t.action(Command::EditUrl);
  m.mnuLVDeleteUrl = t.action(Command::DeleteUrl);
  m.mnuTV = t.menu(Menu::SubsectionList);
  m.mnuTVNew = t.action(Command::NewSubsection);
  m.mnuTVEdit = t.action(Command::RenameSubsection);
  m.mnuTVCutSec = t.action(Command::CutSubsection);
  m.mnuTVCopySec = t.action(Command::CopySubsection);
  m.mnuTVSave = t.action(Command::SaveSubsectionFromList);
  m.mnuTVLoad = t.action(Command::LoadSubsectionIntoList);
  m.mnuTVDel = t.action(Command::DeleteSubsection);
  m.mnuPopMenu = t.menu(Menu::Tray);
  m.mnuPopMenuShow = t.action(Command::TrayShow);
  m.mnuPopMenuAddUrl = t.action(Command::TrayAddUrl);
  m.mnuPopMenuAutoAddUrl = t.action(Command::TrayAutoAddUrl);
  m.mnuPopMenuIEManager = t.action(Command::TrayBrowserManager);
  m.mnuPopMenuInfo = t.action(Command::TraySecretTable);
  m.mnuPopMenuAbout = t.action(Command::TrayAbout);
  m.mnuPopMenuExit = t.action(Command::TrayExit);

  // Buttons run the commands they share with the menus.
  auto& c = controls_;
  t.bindButton(Command::AddUrl, c.CmdAdd);
  t.bindButton(Command::AutoAddUrl, c.CmdAutoAddUrl);
  t.bindButton(Command::CutUrl, c.CmdCut);
  t.bindButton(Command::CopyUrl, c.CmdCopy);
  t.bindButton(Command::EditUrl, c.CmdEdit);
  t.bindButton(Command::DeleteUrl, c.CmdDel);
  t.bindButton(Command::NewSubsection, c.CmdAddSubSec);
  t.bindButton(Command::RenameSubsection, c.CmdEditSubSec);
  t.bindButton(Command::DeleteSubsection, c.CmdDelSubSec);
  t.bindButton(Command::FindPanel, c.CmdShowFind);

  // The window's own commands.
  t.setHandler(Command::Exit, [this] { exitProgram(); });
  t.setHandler(Command::TrayExit, [this] { exitProgram(); });
  // Hidden, the window comes back from the tray; without a tray it is minimised instead,
  // so that it is never out of reach.
  t.setHandler(Command::Hide, [this] {
    if (tray_) hide();
    else showMinimized();
  });
  t.setHandler(Command::TrayShow, [this] { toggleVisible(); });
  t.setHandler(Command::PreviousSection, [this] { views().selectSection(catalogue_.currentSection - 1); });
  t.setHandler(Command::NextSection, [this] { views().selectSection(catalogue_.currentSection + 1); });
  t.setHandler(Command::HelpContents, [this] { openHelp(); });
  t.setHandler(Command::About, [this] {
    const QString folder = QString::fromStdString(catalogue_.folder().root().string());
    prompter_.message(this,
                      QStringLiteral("Mevro %1\nAn organiser of web and mail addresses.\n\nData folder: %2\n\n"
                                     "Contact: the Mevro developers, through the project's issue tracker.")
                          .arg(QStringLiteral(MEVRO_VERSION), folder),
                      text(Text::About), QMessageBox::Information);
  });
  t.setStateUpdater([this] { updateCommandStates(); });
}

void MainWindow::updateCommandStates() {
  if (!commands_ || !views_) return;
  auto& t = *commands_;
  // A Section whose file could not be read is read-only: its commands rest as when locked.
  const bool locked = catalogue_.section.locked() || catalogue_.section.readOnly();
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
  const int record = catalogue_.options.integer(kOptDoubleClickAction);
  t.setChecked(Command::OpenUrl, record == 1);
  t.setChecked(Command::OpenUrlNewWindow, record == 2);
  t.setChecked(Command::ExecuteCommand, record == 3);
  const int tray = catalogue_.options.integer(kOptTrayDoubleClick);
  t.setChecked(Command::TrayShow, tray == 1);
  t.setChecked(Command::TrayAddUrl, tray == 2);
  t.setChecked(Command::TrayAutoAddUrl, tray == 3);
  t.action(Command::TrayShow)->setText(isVisible() ? text(Text::Hide) : text(Text::Show));
  emit commandStatesUpdated();
}

}  // namespace mevro::gui
