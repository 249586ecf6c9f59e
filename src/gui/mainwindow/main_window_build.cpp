#include "gui/mainwindow/main_window.h"

#include <functional>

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



// Building the controls and menus of the main window.
namespace mevro::gui {

namespace {
// How many connections a signal of an object has. The count Qt offers is protected; a
// pointer to the member, taken through a class derived from QObject, reaches it.
struct ConnectionProbe : QObject {
  static int receiverCount(const QObject* object, const char* signal) {
    return (object->*(&ConnectionProbe::receivers))(signal);
  }
};

// Whether a command has a handler of its own: the menus an action stands in connect to
// its signal themselves, so only connections beyond theirs count.
bool hasHandler(const QAction* action) {
  int menus = 0;
  for (const QObject* o : action->associatedObjects())
    if (qobject_cast<const QMenu*>(o)) ++menus;
  return ConnectionProbe::receiverCount(action, SIGNAL(triggered(bool))) > menus;
}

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
  for (auto* b : {c.CmdCut, c.CmdCopy, c.CmdEdit, c.CmdDel}) b->setEnabled(false);

  // Find panel.
  c.FrameFindsPanel = new QFrame(central);
  c.FrameFindsPanel->setObjectName(QStringLiteral("FrameFindsPanel"));
  auto* find = new QHBoxLayout(c.FrameFindsPanel);
  find->setContentsMargins(0, 0, 0, 0);
  c.TxtFind = new QLineEdit(c.FrameFindsPanel);
  c.TxtFind->setObjectName(QStringLiteral("TxtFind"));
  c.TxtFind->setMinimumWidth(120);
  c.ChkFindUrl = new QCheckBox(c.FrameFindsPanel);
  c.ChkFindDescr = new QCheckBox(c.FrameFindsPanel);
  c.ChkFindDate = new QCheckBox(c.FrameFindsPanel);
  c.ChkFindPicture = new QCheckBox(c.FrameFindsPanel);
  c.ChkFindUrl->setChecked(true);
  c.ChkFindDescr->setChecked(true);
  c.OptFindAll = new QRadioButton(c.FrameFindsPanel);
  c.OptFindSector = new QRadioButton(c.FrameFindsPanel);
  c.OptFindSubSector = new QRadioButton(c.FrameFindsPanel);
  c.OptFindAll->setChecked(true);
  c.CmdDelDublikat = makeButton(c.FrameFindsPanel, QStyle::SP_DialogResetButton, "CmdDelDublikat");
  find->addWidget(c.TxtFind, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{c.ChkFindUrl, c.ChkFindDescr, c.ChkFindDate, c.ChkFindPicture,
                                                    c.OptFindAll, c.OptFindSector, c.OptFindSubSector,
                                                    c.CmdDelDublikat})
    find->addWidget(w);
  c.FrameFindsPanel->hide();
  outer->addWidget(c.FrameFindsPanel);

  c.TabS1 = new QTabBar(central);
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
  c.FrameEnterPass = new QFrame(left);
  c.FrameEnterPass->setObjectName(QStringLiteral("FrameEnterPass"));
  c.FrameEnterPass->setFrameShape(QFrame::StyledPanel);
  auto* pass = new QVBoxLayout(c.FrameEnterPass);
  c.LblEnterPass = new QLabel(c.FrameEnterPass);
  c.TxtEnterPass = new QLineEdit(c.FrameEnterPass);
  c.TxtEnterPass->setObjectName(QStringLiteral("TxtEnterPass"));
  c.TxtEnterPass->setEchoMode(QLineEdit::Password);
  c.CmdPaswOK = new QPushButton(QStringLiteral("OK"), c.FrameEnterPass);
  c.CmdPaswOK->setObjectName(QStringLiteral("CmdPaswOK"));
  pass->addStretch(1);
  pass->addWidget(c.LblEnterPass);
  pass->addWidget(c.TxtEnterPass);
  pass->addWidget(c.CmdPaswOK);
  pass->addStretch(1);
  c.FrameEnterPass->hide();
  leftLayout->addWidget(c.FrameEnterPass, 1);
  c.ChkSecretno = new QCheckBox(left);
  c.ChkSecretno->setObjectName(QStringLiteral("ChkSecretno"));
  leftLayout->addWidget(c.ChkSecretno);

  // Right pane: URL list, then description, picture and command box.
  auto* right = new QWidget(c.splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  c.LV1 = new QTreeView(right);
  c.LV1->setObjectName(QStringLiteral("LV1"));
  c.LV1->setRootIsDecorated(false);
  c.LV1->setUniformRowHeights(true);
  c.LV1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  c.LV1->setSelectionBehavior(QAbstractItemView::SelectRows);
  c.LV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  c.LV1->setAllColumnsShowFocus(true);
  rightLayout->addWidget(c.LV1, 1);
  auto* below = new QHBoxLayout();
  auto* descCol = new QVBoxLayout();
  c.TxtOp = new QLineEdit(right);
  c.TxtOp->setObjectName(QStringLiteral("TxtOp"));
  c.TxtOp->setReadOnly(true);
  c.ComboVCommand = new QComboBox(right);
  c.ComboVCommand->setObjectName(QStringLiteral("ComboVCommand"));
  descCol->addWidget(c.TxtOp);
  descCol->addWidget(c.ComboVCommand);
  below->addLayout(descCol, 1);
  c.ImgLogo = new QLabel(right);
  c.ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
  c.ImgLogo->setFixedSize(64, 48);
  c.ImgLogo->setScaledContents(true);
  c.ImgLogo->setFrameShape(QFrame::StyledPanel);
  below->addWidget(c.ImgLogo);
  rightLayout->addLayout(below);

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
  auto& m = menus_;
  auto* bar = menuBar();
  auto action = [this](QMenu* menu, const char* name) {
    auto* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  auto submenu = [](QMenu* menu, const char* name) {
    auto* s = menu->addMenu(QString());
    s->setObjectName(QString::fromLatin1(name));
    return s;
  };

  m.mnu1 = bar->addMenu(QString());
  m.nmu1New = action(m.mnu1, "nmu1New");
  m.mnu1EditSec = action(m.mnu1, "mnu1EditSec");
  m.mnu1DelSec = action(m.mnu1, "mnu1DelSec");
  m.mnu1LeftSec = action(m.mnu1, "mnu1LeftSec");
  m.mnu1RightSec = action(m.mnu1, "mnu1RightSec");
  m.mnu1LeftSec->setEnabled(false);
  m.mnu1->addSeparator();
  m.mnu1Hide = action(m.mnu1, "mnu1Hide");
  m.mnu1Exit = action(m.mnu1, "mnu1Exit");

  m.mnu1Exch = bar->addMenu(QString());
  m.mnu1Sav = submenu(m.mnu1Exch, "mnu1Sav");
  m.mnu1SavSec = action(m.mnu1Sav, "mnu1SavSec");
  m.mnu1SavSubSec = action(m.mnu1Sav, "mnu1SavSubSec");
  m.mnu1Load = submenu(m.mnu1Exch, "mnu1Load");
  m.mnu1LoadSec = action(m.mnu1Load, "mnu1LoadSec");
  m.mnu1LoadSubSec = action(m.mnu1Load, "mnu1LoadSubSec");
  m.mnu1ExportSec = action(m.mnu1Exch, "mnu1ExportSec");
  m.mnu1Exch->addSeparator();
  m.mnu1FindInFile = action(m.mnu1Exch, "mnu1FindInFile");
  m.mnu1FindInFileAll = action(m.mnu1Exch, "mnu1FindInFileAll");
  m.mnu1Favor = action(m.mnu1Exch, "mnu1Favor");
  m.mnu1CreateLink = submenu(m.mnu1Exch, "mnu1CreateLink");
  m.mnu1Create_other = action(m.mnu1CreateLink, "mnu1Create_other");
  m.mnu1Exch->addSeparator();
  m.mnu1FromMevro = action(m.mnu1Exch, "mnu1FromMevro");
  m.mnu1mergerSec = action(m.mnu1Exch, "mnu1mergerSec");

  m.mnu1Config = bar->addMenu(QString());
  m.mnu1Options = action(m.mnu1Config, "mnu1Options");
  m.mnu1SavePosition = action(m.mnu1Config, "mnu1SavePosition");
  m.mnu1SavePositionLV = action(m.mnu1Config, "mnu1SavePositionLV");

  m.mnu1View = bar->addMenu(QString());
  m.mnu1ViewSection = submenu(m.mnu1View, "mnu1ViewSection");
  m.mnu1ViewTab = action(m.mnu1ViewSection, "mnu1ViewTab");
  m.mnu1ViewMaxBut = action(m.mnu1ViewSection, "mnu1ViewMaxBut");
  m.mnu1ViewFlatBut = action(m.mnu1ViewSection, "mnu1ViewFlatBut");
  for (auto* a : {m.mnu1ViewTab, m.mnu1ViewMaxBut, m.mnu1ViewFlatBut}) a->setCheckable(true);
  m.mnu1ViewFindsPanel = action(m.mnu1View, "mnu1ViewFindsPanel");
  m.mnu1ViewFindsPanel->setCheckable(true);

  m.mnuTools = bar->addMenu(QString());
  m.mnuToolsSecret = action(m.mnuTools, "mnuToolsSecret");
  m.mnuToolsTask = action(m.mnuTools, "mnuToolsTask");

  m.mnu1Help = bar->addMenu(QString());
  m.mnu1HelpSpr = action(m.mnu1Help, "mnu1HelpSpr");
  m.mnu1About = action(m.mnu1Help, "mnu1About");

  m.mnuLV1 = new QMenu(this);
  m.mnuLVOpenUrl = action(m.mnuLV1, "mnuLVOpenUrl");
  m.mnuLVOpenUrlNewW = action(m.mnuLV1, "mnuLVOpenUrlNewW");
  m.mnuLVCommand = action(m.mnuLV1, "mnuLVCommand");
  for (auto* a : {m.mnuLVOpenUrl, m.mnuLVOpenUrlNewW, m.mnuLVCommand}) a->setCheckable(true);
  m.mnuLV1->addSeparator();
  m.mnuLVAddUrl = action(m.mnuLV1, "mnuLVAddUrl");
  m.mnuLVAutoAddUrl = action(m.mnuLV1, "mnuLVAutoAddUrl");
  m.mnuLV1->addSeparator();
  m.mnuLVCutUrl = action(m.mnuLV1, "mnuLVCutUrl");
  m.mnuLVCopyUrl = action(m.mnuLV1, "mnuLVCopyUrl");
  m.mnuLVCopyUrlClipboard = action(m.mnuLV1, "mnuLVCopyUrlClipboard");
  m.mnuLVCopyUrlClipboard->setText(QStringLiteral("Copy Url in Clipboard"));
  m.mnuLV1->addSeparator();
  m.mnuLVEditUrl = action(m.mnuLV1, "mnuLVEditUrl");
  m.mnuLVDeleteUrl = action(m.mnuLV1, "mnuLVDeleteUrl");

  m.mnuTV = new QMenu(this);
  m.mnuTVNew = action(m.mnuTV, "mnuTVNew");
  m.mnuTVEdit = action(m.mnuTV, "mnuTVEdit");
  m.mnuTV->addSeparator();
  m.mnuTVCutSec = action(m.mnuTV, "mnuTVCutSec");
  m.mnuTVCopySec = action(m.mnuTV, "mnuTVCopySec");
  m.mnuTV->addSeparator();
  m.mnuTVSave = action(m.mnuTV, "mnuTVSave");
  m.mnuTVLoad = action(m.mnuTV, "mnuTVLoad");
  m.mnuTV->addSeparator();
  m.mnuTVDel = action(m.mnuTV, "mnuTVDel");

  m.mnuPopMenu = new QMenu(this);
  m.mnuPopMenuShow = action(m.mnuPopMenu, "mnuPopMenuShow");
  m.mnuPopMenuAddUrl = action(m.mnuPopMenu, "mnuPopMenuAddUrl");
  m.mnuPopMenuAutoAddUrl = action(m.mnuPopMenu, "mnuPopMenuAutoAddUrl");
  for (auto* a : {m.mnuPopMenuShow, m.mnuPopMenuAddUrl, m.mnuPopMenuAutoAddUrl}) a->setCheckable(true);
  m.mnuPopMenu->addSeparator();
  m.mnuPopMenuIEManager = action(m.mnuPopMenu, "mnuPopMenuIEManager");
  m.mnuPopMenuInfo = action(m.mnuPopMenu, "mnuPopMenuInfo");
  m.mnuPopMenuAbout = action(m.mnuPopMenu, "mnuPopMenuAbout");
  m.mnuPopMenu->addSeparator();
  m.mnuPopMenuExit = action(m.mnuPopMenu, "mnuPopMenuExit");

  // The tray menu: the first entry shows or hides, and the double click's choice is checked.
  connect(m.mnuPopMenu, &QMenu::aboutToShow, this, [this] {
    const int choice = catalogue_.options.integer(kOptTrayDoubleClick);
    menus_.mnuPopMenuShow->setText(isVisible() ? text(4) : text(28));
    menus_.mnuPopMenuShow->setChecked(choice == 1);
    menus_.mnuPopMenuAddUrl->setChecked(choice == 2);
    menus_.mnuPopMenuAutoAddUrl->setChecked(choice == 3);
    const bool locked = catalogue_.section.locked();
    menus_.mnuPopMenuAddUrl->setEnabled(!locked);
    menus_.mnuPopMenuAutoAddUrl->setEnabled(!locked);
  });
  connect(m.mnu1Exit, &QAction::triggered, this, &MainWindow::exitProgram);
  connect(m.mnuPopMenuExit, &QAction::triggered, this, &MainWindow::exitProgram);
  // Hidden, the window comes back from the tray; without a tray it is minimised instead,
  // so that it is never out of reach.
  connect(m.mnu1Hide, &QAction::triggered, this, [this] {
    if (tray_) hide();
    else showMinimized();
  });
  connect(m.mnuPopMenuShow, &QAction::triggered, this, &MainWindow::toggleVisible);
  connect(m.mnu1HelpSpr, &QAction::triggered, this, &MainWindow::openHelp);
  connect(m.mnu1About, &QAction::triggered, this, [this] {
    QMessageBox::about(this, text(117),
                       QStringLiteral("<b>Mevro %1</b><br>An organiser of web and mail addresses.<br>"
                                      "Data folder: %2")
                           .arg(QStringLiteral(MEVRO_VERSION),
                                QString::fromStdString(catalogue_.folder().root().string()).toHtmlEscaped()));
  });
  // The tray's entries forward to the main window's own commands.
  forward(m.mnuPopMenuAddUrl, m.mnuLVAddUrl);
  forward(m.mnuPopMenuAutoAddUrl, m.mnuLVAutoAddUrl);
  forward(m.mnuPopMenuInfo, m.mnuToolsSecret);
  forward(m.mnuPopMenuIEManager, m.mnuToolsTask);
  forward(m.mnuPopMenuAbout, m.mnu1About);
  // Buttons forward to the menu commands they share.
  auto& c = controls_;
  forward(c.CmdAdd, m.mnuLVAddUrl);
  forward(c.CmdAutoAddUrl, m.mnuLVAutoAddUrl);
  forward(c.CmdCut, m.mnuLVCutUrl);
  forward(c.CmdCopy, m.mnuLVCopyUrl);
  forward(c.CmdEdit, m.mnuLVEditUrl);
  forward(c.CmdDel, m.mnuLVDeleteUrl);
  forward(c.CmdAddSubSec, m.mnuTVNew);
  forward(c.CmdEditSubSec, m.mnuTVEdit);
  forward(c.CmdDelSubSec, m.mnuTVDel);
  forward(c.CmdShowFind, m.mnu1ViewFindsPanel);
}

void MainWindow::forward(QAction* from, QAction* to) {
  connect(from, &QAction::triggered, to, &QAction::trigger);
  actionForwards_.emplace_back(from, to);
}

void MainWindow::forward(QToolButton* from, QAction* to) {
  connect(from, &QToolButton::clicked, to, &QAction::trigger);
  buttonForwards_.emplace_back(from, to);
}

void MainWindow::hideUnbuiltCommands() {
  std::function<bool(QAction*)> built = [&](QAction* a) -> bool {
    if (a->menu() || a->isSeparator()) return true;
    for (const auto& [from, to] : actionForwards_)
      if (from == a) return built(to);
    return hasHandler(a);
  };
  for (QAction* a : findChildren<QAction*>())
    if (!built(a)) a->setVisible(false);
  for (const auto& [button, to] : buttonForwards_)
    if (!built(to)) button->setVisible(false);
  // A menu whose entries are all hidden is hidden too, from the innermost out.
  std::function<bool(QMenu*)> anyVisible = [&](QMenu* menu) -> bool {
    bool visible = false;
    for (QAction* a : menu->actions()) {
      if (a->menu()) a->setVisible(anyVisible(a->menu()));
      if (a->isVisible() && !a->isSeparator()) visible = true;
    }
    return visible;
  };
  for (QMenu* menu : {menus_.mnu1, menus_.mnu1Exch, menus_.mnu1Config, menus_.mnu1View, menus_.mnuTools, menus_.mnu1Help})
    menu->menuAction()->setVisible(anyVisible(menu));
  for (QMenu* menu : {menus_.mnuLV1, menus_.mnuTV, menus_.mnuPopMenu}) anyVisible(menu);
  // The Find panel shows only where searching is part of the program.
  findPanelBuilt_ = ConnectionProbe::receiverCount(controls_.TxtFind, SIGNAL(returnPressed())) > 0 ||
                    ConnectionProbe::receiverCount(controls_.TxtFind, SIGNAL(textChanged(QString))) > 0;
  if (!findPanelBuilt_) {
    controls_.FrameFindsPanel->hide();
    controls_.CmdShowFind->hide();
  }
}

}  // namespace mevro::gui
