#include "gui/mainwindow/record_actions.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>
#include <QListView>

#include "core/editing/record_ops.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/editing/url_record_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"

namespace mevro::gui {

RecordActions::RecordActions(MainWindow& window, CatalogueViews& views)
    : QObject(&window), window_(window), views_(views) {
  auto& m = window_.menus();
  auto& c = window_.controls();
  connect(m.mnuLVAddUrl, &QAction::triggered, this, [this] { openRecordDialog(RecordMode::Add); });
  connect(m.mnuLVEditUrl, &QAction::triggered, this, [this] { openRecordDialog(RecordMode::Edit); });
  connect(m.mnuLVCopyUrl, &QAction::triggered, this, [this] { openRecordDialog(RecordMode::Copy); });
  connect(m.mnuLVCutUrl, &QAction::triggered, this, [this] { openRecordDialog(RecordMode::Cut); });
  connect(m.mnuLVDeleteUrl, &QAction::triggered, this, &RecordActions::deleteRecords);

  c.LV1->installEventFilter(this);
  connect(c.LV1, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) runDefaultAction();
  });
  c.LV1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(c.LV1, &QWidget::customContextMenuRequested, this, &RecordActions::showUrlMenu);
  c.TV1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(c.TV1, &QWidget::customContextMenuRequested, this, &RecordActions::showSubsectionMenu);
}

bool RecordActions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.controls().LV1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete && views_.rowCount() > 0) {
      deleteRecords();
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && views_.selectedRow() > 0) {
      runDefaultAction();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

UrlRecordDialog* RecordActions::openRecordDialog(RecordMode mode) {
  if (mode != RecordMode::Add && views_.selectedRow() == 0) return nullptr;
  // One record dialog at a time: a new command replaces the open one.
  if (dialog_) dialog_->close();
  dialog_ = new UrlRecordDialog(window_, views_, mode);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  return dialog_;
}

UrlRecordDialog* RecordActions::openDialog() const { return dialog_; }

void RecordActions::deleteRecords() {
  const auto focused = views_.selectedRecord();
  if (!focused || views_.currentSubsectionPosition() < 1) return;
  Catalogue& catalogue = window_.catalogue();
  const Selection selection = views_.selectedRecords();
  const Question ask = deleteRecordsQuestion(catalogue, selection, focused->address);
  if (!window_.prompter().question(&window_, fromUtf8(ask.title), fromUtf8(ask.text))) return;

  const std::string subsection = views_.currentSubsectionName();
  if (selection.size() > 1) {
    window_.report(groupDel(catalogue, subsection, selection.lines, true));
    views_.refillRecords();
    return;
  }
  if (!window_.report(groupDel(catalogue, subsection, {composeRecord(*focused)}, false))) return;
  views_.refillRecords();
  const Question picture = deletePictureQuestion(catalogue, focused->picture);
  if (!picture.text.empty() &&
      window_.prompter().question(&window_, fromUtf8(picture.title), fromUtf8(picture.text)))
    deletePictureFile(catalogue, focused->picture);
}

void RecordActions::runDefaultAction() {
  auto& m = window_.menus();
  switch (window_.catalogue().options.integer(kOptDoubleClickAction)) {
    case 1: m.mnuLVOpenUrl->trigger(); break;
    case 2: m.mnuLVOpenUrlNewW->trigger(); break;
    case 3: m.mnuLVCommand->trigger(); break;
    default: break;
  }
}

void RecordActions::prepareUrlMenu() {
  auto& m = window_.menus();
  const int choice = window_.catalogue().options.integer(kOptDoubleClickAction);
  m.mnuLVOpenUrl->setChecked(choice == 1);
  m.mnuLVOpenUrlNewW->setChecked(choice == 2);
  m.mnuLVCommand->setChecked(choice == 3);
  // Entries that act on a record wait for one to be chosen.
  const bool record = views_.selectedRow() > 0;
  for (QAction* a : {m.mnuLVOpenUrl, m.mnuLVOpenUrlNewW, m.mnuLVCommand, m.mnuLVCutUrl, m.mnuLVCopyUrl,
                     m.mnuLVCopyUrlClipboard, m.mnuLVEditUrl, m.mnuLVDeleteUrl})
    a->setEnabled(record);
}

void RecordActions::prepareSubsectionMenu() {
  auto& m = window_.menus();
  const bool several = views_.subsectionCount() > 1;
  const bool otherTabs = window_.controls().TabS1->count() > 1;
  m.mnuTVDel->setEnabled(several);
  m.mnuTVCutSec->setEnabled(several && otherTabs);
  m.mnuTVCopySec->setEnabled(several && otherTabs);
}

void RecordActions::showUrlMenu(const QPoint& pos) {
  if (views_.rowCount() == 0) return;
  prepareUrlMenu();
  window_.menus().mnuLV1->popup(window_.controls().LV1->viewport()->mapToGlobal(pos));
}

void RecordActions::showSubsectionMenu(const QPoint& pos) {
  prepareSubsectionMenu();
  window_.menus().mnuTV->popup(window_.controls().TV1->viewport()->mapToGlobal(pos));
}

}  // namespace mevro::gui
