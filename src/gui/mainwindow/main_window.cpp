// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/main_window.h"

#include "gui/exchange/import_actions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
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
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

#include "core/storage/data_folder.h"

#include "gui/common/app_icon.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/common/twips.h"
#include "gui/config/appearance.h"
#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/button_strip.h"
#include "gui/mainwindow/capture_actions.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/exchange_actions.h"
#include "gui/mainwindow/find_actions.h"
#include "gui/mainwindow/help_guide.h"
#include "gui/mainwindow/launch_actions.h"
#include "gui/mainwindow/layout_actions.h"
#include "gui/mainwindow/link_check_actions.h"
#include "gui/mainwindow/list_pane.h"
#include "gui/mainwindow/protection_actions.h"
#include "gui/mainwindow/record_actions.h"
#include "gui/mainwindow/record_details_widget.h"
#include "gui/mainwindow/remembered_place.h"
#include "gui/mainwindow/section_actions.h"
#include "gui/mainwindow/section_tab_bar.h"
#include "gui/mainwindow/status_panels.h"
#include "gui/mainwindow/url_list_model.h"
#include "platform/desktop/tray_host_watcher.h"
#include "platform/desktop/unix_signals.h"

namespace mevro::gui {

namespace {
constexpr int kAutosaveMs = 60000;
}  // namespace

MainWindow::MainWindow(Catalogue& catalogue, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), catalogue_(catalogue), prompter_(prompter), session_(new CatalogueSession(catalogue, this)) {
  setObjectName(QStringLiteral("FrmMevro"));
  setWindowTitle(QStringLiteral("MEVRO 2.15"));
  setWindowIcon(appIcon());
  // On X11 the tray is followed as it comes and goes (a panel started after the program,
  // or one that ended); elsewhere it is read once.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    trayHost_ = new platform::TrayHostWatcher(this);
    connect(trayHost_, &platform::TrayHostWatcher::presenceChanged, this, &MainWindow::onTrayHostChanged);
  }
  const bool x11Tray = trayHost_ && trayHost_->active() && trayHost_->present();
  // Qt's own answer, without an X11 tray, is a StatusNotifier tray on the session bus:
  // Qt picks that kind for the whole run when it is there at start, and follows it.
  statusNotifierTray_ = !x11Tray && QSystemTrayIcon::isSystemTrayAvailable();
  trayAvailable_ = x11Tray || statusNotifierTray_;
  buildControls();
  buildMenus();
  // The "*" mark and the command states follow the session.
  connect(session_, &CatalogueSession::modifiedChanged, this,
          [this](bool modified) { setPanel(3, modified ? QStringLiteral("*") : QString()); });
  connect(session_, &CatalogueSession::lockedChanged, this, &MainWindow::updateCommandStates);

  autosave_ = new QTimer(this);
  autosave_->setInterval(kAutosaveMs);
  connect(autosave_, &QTimer::timeout, this, &MainWindow::autosave);

  // Shift+F10 opens the pop-up menu of the focused control, as the Menu key does.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  menuKey->setObjectName(QStringLiteral("ContextMenuKey"));
  connect(menuKey, &QShortcut::activated, this, &MainWindow::openFocusMenu);
  // F10 opens the first menu of the menu bar, as on the usual Linux desktops.
  auto* menuBarKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menuBarKey->setObjectName(QStringLiteral("MenuBarKey"));
  connect(menuBarKey, &QShortcut::activated, this, [this] {
    for (QAction* entry : menuBar()->actions())
      if (entry->menu() && entry->isVisible() && entry->isEnabled()) {
        menuBar()->setActiveAction(entry);
        return;
      }
  });

  // The feature controllers, each connecting itself to the controls and menus above.
  auto* views = new CatalogueViews(*this, *tabBar_, *listPane_);
  views_ = views;
  // Made after the views, so that whoever listens to sectionLoaded sees them filled.
  connect(session_, &CatalogueSession::sectionReplaced, this, &MainWindow::sectionLoaded);
  protection_ = new ProtectionActions(*this, catalogue_, *views, *listPane_, *findPanel_);
  launch_ = new LaunchActions(*this, *views, *listPane_, *buttons_);
  find_ = new FindActions(*this, catalogue_, *views, *findPanel_, *listPane_);
  layout_ = new LayoutActions(*this, catalogue_, *tabBar_, *listPane_);
  auto* sections = new SectionActions(*this, catalogue_, *views, *tabBar_);
  controllers_ = {
      views,
      new RecordActions(*this, *views, *listPane_),
      protection_.data(),
      sections,
      launch_.data(),
      new ImportActions(*this, *session_, *commands_, prompter_, [views] { return views->currentSubsectionName(); }),
      new CaptureActions(*this, *listPane_),
      new ExchangeActions(*this, catalogue_, *views, *protection_),
      new LinkCheckActions(*this, catalogue_, *views, *listPane_),
      find_.data(),
      layout_.data()};
  updateCommandStates();
}

MainWindow::~MainWindow() {
  // The feature controllers go first, the last made first: they watch widgets of this
  // window, which are destroyed (and send their last events) before plain child objects.
  for (auto it = controllers_.rbegin(); it != controllers_.rend(); ++it) delete it->data();
  views_ = nullptr;
}

CatalogueViews& MainWindow::views() { return *views_; }

void MainWindow::buildTray() {
  // A followed tray gets the icon whenever it appears: the icon is made even without one.
  const bool followed = trayHost_ && trayHost_->active();
  if (tray_ || (!followed && (!trayAvailable_ || !QSystemTrayIcon::isSystemTrayAvailable()))) return;
  tray_ = new QSystemTrayIcon(appIcon(), this);
  tray_->setToolTip(QStringLiteral("Mevro (Version 2.15)"));
  tray_->setContextMenu(commands_->menu(Menu::Tray));
  connect(tray_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason r) { onTrayActivated(static_cast<int>(r)); });
  tray_->show();
}

void MainWindow::onTrayHostChanged(bool present) {
  trayAvailable_ = present || statusNotifierTray_;
  if (trayAvailable_ || !startedUp_ || shutDown_) return;
  // The tray went away: a window hidden there would be out of reach, so it comes back
  // minimised, as Hide leaves it without a tray.
  if (!isVisible()) showMinimized();
}

void MainWindow::onTrayActivated(int reason) {
  if (reason == QSystemTrayIcon::DoubleClick) trayDoubleClicked();
}

void MainWindow::trayDoubleClicked() {
  if (trayBusy_) return;
  trayBusy_ = true;
  const int choice = catalogue_.prefs.options.integer(kOptTrayDoubleClick);
  const Command command = choice == 2 ? Command::AddUrl : Command::AutoAddUrl;
  updateCommandStates();
  // A command that cannot run now (a locked Section, a folder that cannot be written, long
  // work under way) shows or hides the window instead, so that the click is never lost.
  const bool runs =
      (choice == 2 || choice == 3) && commands_->offered(command) && commands_->action(command)->isEnabled();
  if (runs)
    commands_->trigger(command);
  else if (catalogue_.section.locked() || (choice >= 1 && choice <= 3))
    toggleVisible();
  trayBusy_ = false;
}

void MainWindow::buildTabs() {
  auto* tabs = tabBar_;
  while (tabs->count() > 1) tabs->removeTab(tabs->count() - 1);
  for (int i = 0; i < catalogue_.sectionCount(); ++i) {
    const QString caption = fromBytes(catalogue_.tabs.caption(i + 1));
    if (i == 0)
      tabs->setTabText(0, caption);
    else
      tabs->addTab(caption);
  }
}

bool MainWindow::report(const Outcome& outcome) {
  if (!outcome.ok) prompter_.message(this, fromUtf8(outcome.message));
  return outcome.ok;
}

void MainWindow::startUp() {
  // Centre the window with its design size.
  resize(twipsToPixels(8340, this), twipsToPixels(6255, this));
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  buildTray();

  // A folder this process cannot write opens read-only, before anything is loaded, so that
  // nothing is accepted that could not be saved.
  if (unwritablePart(catalogue_.folder())) {
    catalogue_.setFolderReadOnly(true);
    showReadOnlyFolder();
    updateCommandStates();
  }

  // A message box shown here runs an event loop, where a termination signal may end the
  // program: start-up then stops, and the shutdown writes nothing (see shutDown).
  report(catalogue_.readSectionIndex());
  if (shutDown_) return;
  buildTabs();
  catalogue_.currentSection = 1;
  const Outcome loaded = catalogue_.loadSection(1);
  report(loaded);
  if (shutDown_) return;
  setPanel(1, QStringLiteral("0 / 0"));
  setPanel(2, QStringLiteral("0 : 0"));
  session_->sectionLinesReplaced();

  report(catalogue_.readSettings());
  if (shutDown_) return;
  fillCommandBox();
  applyWindowSize();
  if (firstRun_) {
    // The widths fitted to this desktop's font are the ones the next start takes.
    fitToScreen();
    layout_->saveColumnWidths();
  }
  keepOnScreen();
  protection_->readProtection();
  if (shutDown_) return;
  applyViewOptions();
  applyAppearance();
  loadLanguage();
  launch_->loadBrowser();
  if (shutDown_) return;
  if (remembersPlace_) restorePlace();
  // The list opens on a Subsection (the first unless another place was kept), so that
  // the records of the Subsection that looks selected are the ones shown.
  if (!catalogue_.section.locked() && views_->currentSubsectionPosition() < 1 && views_->subsectionCount() > 0)
    views_->showSubsection(1);
  // The keyboard starts in the lists: on the record shown, else on the Subsections.
  if (views_->selectedRow() > 0)
    listPane_->urlList()->setFocus();
  else
    listPane_->subsectionList()->setFocus();
  session_->noteState();
  autosave_->start();
  startedUp_ = true;
}

void MainWindow::keepOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen || isMaximized()) return;
  // A stored size larger than this screen (another screen, a larger scale) is cut to it,
  // leaving room for the frame, and the window is centred again when it sticks out.
  const QRect area = screen->availableGeometry();
  const QSize room = area.size() - QSize(16, 48);
  if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
  if (!area.contains(QRect(pos(), size())))
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void MainWindow::fitToScreen() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  resize(area.width() * 2 / 3, area.height() * 2 / 3);
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  listPane_->setSizes({width() / 4, width() - width() / 4});
  // Columns in the desktop's font: a whole date, a usual address, a picture name.
  const QFontMetrics metrics(listPane_->urlList()->font());
  const int margin = metrics.averageCharWidth() * 3;
  auto* header = listPane_->urlList()->header();
  header->resizeSection(0, metrics.averageCharWidth() * 36);
  header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("12-31-2000 23:59:59")) + margin);
  header->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("12-31-2000 23-59-59.jpg")) + margin);
  const int rest = width() * 3 / 4 - header->sectionSize(0) - header->sectionSize(2) - header->sectionSize(3);
  header->resizeSection(1, std::max(metrics.averageCharWidth() * 20, rest - margin));
}

void MainWindow::restorePlace() {
  const auto place = loadPlace(catalogue_.folder().root());
  if (!place) return;
  if (place->windowPosition && !isMaximized()) {
    // Only onto a screen that is still there.
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().contains(*place->windowPosition)) {
        move(*place->windowPosition);
        break;
      }
    // A window that no longer fits there (a larger scale now) is centred on its screen.
    keepOnScreen();
  }
  if (place->section > 1 && place->section <= catalogue_.sectionCount()) views_->selectSection(place->section);
  if (catalogue_.section.locked() || place->subsection.isEmpty()) return;
  views_->refillAndShow(place->subsection.toStdString());
  if (place->record.isEmpty() || views_->currentSubsectionPosition() < 1) return;
  const auto* model = views_->urlModel();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->row(row).record.address != place->record.toStdString()) continue;
    listPane_->urlList()->setCurrentIndex(model->index(row, 0));
    listPane_->urlList()->scrollTo(model->index(row, 0));
    break;
  }
}

void MainWindow::keepPlace() {
  RememberedPlace place;
  place.section = catalogue_.currentSection;
  place.secret = catalogue_.isSecret(place.section);
  if (views_ && !place.secret) {
    place.subsection = QByteArray::fromStdString(views_->currentSubsectionName());
    if (const auto record = views_->selectedRecord()) place.record = QByteArray::fromStdString(record->address);
  }
  // The frame's corner, which move() takes back: the window comes back where it stood.
  if (!isMaximized() && !isMinimized()) place.windowPosition = pos();
  storePlace(catalogue_.folder().root(), place);
}

void MainWindow::fillCommandBox() {
  std::vector<QString> commands;
  for (std::size_t i = 1; i < catalogue_.prefs.commands.size(); ++i)
    commands.push_back(fromBytes(catalogue_.prefs.commands[i]));
  listPane_->recordDetails()->setCommands(commands, catalogue_.prefs.options.integer(kOptDefaultCommand));
}

void MainWindow::applyWindowSize() {
  const auto& o = catalogue_.prefs.options;
  const int splitterPx = twipsToPixels(o.number(kOptSplitter), this);
  if (o.get(kOptWindowHeight) == "MAX") {
    setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    const int h = twipsToPixels(o.number(kOptWindowHeight), this);
    const int w = twipsToPixels(o.number(kOptWindowWidth), this);
    if (h > 0 && w > 0) resize(w, h);
  }
  if (splitterPx > 0) listPane_->setSizes({splitterPx, std::max(1, width() - splitterPx)});
  auto* header = listPane_->urlList()->header();
  for (int col = 0; col < 4; ++col) {
    const int px = twipsToPixels(o.number(kOptColumnWidth1 + col), this);
    if (px > 0) header->resizeSection(col, px);
  }
}

void MainWindow::storeWindowSize() {
  auto& o = catalogue_.prefs.options;
  const auto sizes = listPane_->sizes();
  const int splitterTwips = pixelsToTwips(sizes.isEmpty() ? 0 : sizes.front(), this);
  if (isMaximized()) {
    o.set(kOptWindowHeight, "MAX");
  } else {
    const QSize s = normalGeometry().isValid() ? normalGeometry().size() : size();
    o.set(kOptWindowHeight, std::to_string(pixelsToTwips(s.height(), this)));
    o.set(kOptWindowWidth, std::to_string(pixelsToTwips(s.width(), this)));
  }
  o.set(kOptSplitter, std::to_string(splitterTwips));
}

void MainWindow::applyViewOptions() {
  layout_->applyTabStyleOption();
  find_->applyPanelOption();
}

void MainWindow::autosave() {
  if (!catalogue_.section.modified() || catalogue_.folderReadOnly() || longWork_) return;
  report(session_->saveSection());
}

void MainWindow::setLongWorkRunning(bool running) {
  longWork_ = running;
  updateCommandStates();
}

void MainWindow::showReadOnlyFolder() {
  if (!catalogue_.folderReadOnly()) return;
  const QString reason = fromUtf8(catalogue_.readOnlyReason());
  setWindowTitle(QStringLiteral("MEVRO 2.15 - ") + reason);
  statusPanels_->setNotice(reason);
}

void MainWindow::refreshModifiedMark() { session_->noteState(); }

void MainWindow::setPanel(int panel, const QString& value) { statusPanels_->setText(panel, value); }

QString MainWindow::panel(int panel) const { return statusPanels_->text(panel); }

void MainWindow::exitProgram() {
  exiting_ = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Without a tray nothing could bring a hidden window back, so closing always ends.
  const bool hideToTray = catalogue_.prefs.options.get(kOptCloseButton) == "2" && trayAvailable_;
  if (hideToTray && !exiting_ && isVisible() && !isMinimized()) {
    event->ignore();
    hide();
    return;
  }
  if (tray_) tray_->hide();
  shutDown(true);
  event->accept();
  QApplication::quit();
}

void MainWindow::shutDown(bool interactive) {
  if (shutDown_) return;
  shutDown_ = true;
  autosave_->stop();
  emit shuttingDown();
  // Ended before start-up had read everything: nothing can have changed yet, and writing
  // now would put defaults over settings and protection flags that were never read.
  if (!startedUp_) return;
  auto show = [&](const Outcome& outcome) {
    if (outcome.ok) return;
    if (interactive)
      prompter_.message(this, fromUtf8(outcome.message));
    else
      std::fprintf(stderr, "mevro: %s\n", outcome.message.c_str());
  };
  if (remembersPlace_) keepPlace();
  // A folder that cannot be written gets nothing: nothing could have been changed there.
  if (!catalogue_.folderReadOnly()) {
    storeWindowSize();
    show(catalogue_.writeSettings());
    show(catalogue_.saveSection(catalogue_.currentSection));
    if (protection_) protection_->writeProtection();
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isWindow() && w->isVisible()) w->close();
}

void MainWindow::showAndRaise() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::autoAdd() {
  updateCommandStates();
  const QAction* entry = commands_->action(Command::AutoAddUrl);
  if (commands_->offered(Command::AutoAddUrl) && entry->isEnabled())
    commands_->trigger(Command::AutoAddUrl);
  else
    showAndRaise();
}

void MainWindow::toggleVisible() {
  if (isVisible())
    hide();
  else
    showAndRaise();
}

void MainWindow::openFocusMenu() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != this) return;
  // Where the menu stands: beside the current item of a list, else in the control's middle.
  QPoint pos = focus->rect().center();
  if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
    const QRect item = view->visualRect(view->currentIndex());
    pos = item.isValid() ? item.center() : view->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view, &event);
    return;
  }
  QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, focus->mapToGlobal(pos));
  QApplication::sendEvent(focus, &event);
}

void MainWindow::openHelp() {
  const auto document = helpDocument(catalogue_.folder());
  const QString path = document ? QString::fromStdString(document->string())
                                : QString::fromStdString(guideInFolder(catalogue_.folder().root()).string());
  if (document && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  prompter_.message(this, text(Text::CannotOpenHelp) + QLatin1Char('\n') + path);
}

void MainWindow::applyAppearance() {
  const auto details = listPane_->recordDetails()->appearanceTargets();
  gui::applyAppearance(catalogue_.prefs.options,
                       {listPane_->urlList(), listPane_->subsectionList(), details[0], details[1]});
}

void MainWindow::loadLanguage() {
  catalogue_.loadLanguage();
  applyTexts();
}

QString MainWindow::text(Text id) const { return fromUtf8(catalogue_.prefs.language.text(id)); }

QString MainWindow::text(Text id, const char* builtinEnglish) const {
  return fromUtf8(catalogue_.prefs.language.text(id, builtinEnglish));
}

void connectShutdownTriggers(MainWindow& window, platform::UnixSignals& unixSignals) {
  QObject::connect(&unixSignals, &platform::UnixSignals::terminationRequested, &window, [&window] {
    window.shutDown(false);
    QApplication::quit();
  });
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager&) { window.shutDown(false); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&window] { window.shutDown(false); });
}

}  // namespace mevro::gui
