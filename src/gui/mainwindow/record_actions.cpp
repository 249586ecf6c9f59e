// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/record_actions.h"

#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>

#include "core/editing/record_ops.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/link_mime.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/editing/url_record_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/subsection_list_model.h"
#include "gui/mainwindow/url_list_model.h"

namespace mevro::gui {

// Every record command is routed through the window's command table. Add, Edit, Copy and Cut all
// open the record dialog in their own mode.
RecordActions::RecordActions(MainWindow& window, CatalogueViews& views, ListPane& pane)
    : QObject(&window), window_(window), pane_(pane), views_(views) {
  auto& commands = window_.commands();
  commands.setHandler(Command::AddUrl, [this] { openRecordDialog(RecordMode::Add); });
  commands.setHandler(Command::EditUrl, [this] { openRecordDialog(RecordMode::Edit); });
  commands.setHandler(Command::CopyUrl, [this] { openRecordDialog(RecordMode::Copy); });
  commands.setHandler(Command::CutUrl, [this] { openRecordDialog(RecordMode::Cut); });
  commands.setHandler(Command::DeleteUrl, [this] { deleteRecords(); });
  commands.setHandler(Command::PasteUrl, [this] {
    // Paste does anything only when the clipboard holds a link. Position 0 means the Subsection
    // shown.
    if (const auto link = linkFromMime(QGuiApplication::clipboard()->mimeData())) addLink(*link, 0);
  });

  pane_.urlList()->installEventFilter(this);
  connect(pane_.urlList(), &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    // A double click on empty space gives an invalid index, which is ignored.
    if (index.isValid()) runDefaultAction();
  });
  pane_.urlList()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pane_.urlList(), &QWidget::customContextMenuRequested, this, &RecordActions::showUrlMenu);
  pane_.subsectionList()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pane_.subsectionList(), &QWidget::customContextMenuRequested, this, &RecordActions::showSubsectionMenu);
  pane_.subsectionList()->installEventFilter(this);

  // Links dragged from a browser: onto the list for the Subsection shown, onto a
  // Subsection for that one.
  views_.urlModel()->onLinkDropped = [this](const OfferedLink& link) { addLink(link, 0); };
  // onto is 0-based while addLink takes 1-based positions. For example, a drop on the first
  // Subsection gives 1, which keeps it distinct from 0, the Subsection shown.
  views_.subsectionModel()->onLinkDropped = [this](const OfferedLink& link, int onto) { addLink(link, onto + 1); };
}

// In the Subsection list, F2 and Delete work on the Subsection, not on the record that
// the window's keys would reach.
static Command subsectionKeyCommand(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  // Command::Count stands for no command. The keypad modifier is allowed so the keypad Delete
  // still counts. Other modifier keys, such as Shift+Delete, are passed on.
  if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return Command::Count;
  if (key->key() == Qt::Key_F2) return Command::RenameSubsection;
  if (key->key() == Qt::Key_Delete) return Command::DeleteSubsection;
  return Command::Count;
}

bool RecordActions::eventFilter(QObject* watched, QEvent* event) {
  // ShortcutOverride is accepted too, so the window's F2 and Delete shortcuts for records do not
  // fire. The command is triggered only on KeyPress, so it runs once.
  if (watched == pane_.subsectionList() &&
      (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    const Command command = subsectionKeyCommand(event);
    if (command == Command::Count) return QObject::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::KeyPress) window_.commands().trigger(command);
    return true;
  }
  if (watched == pane_.urlList() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Through the command, so that it rests where the command does (a read-only folder).
    if (key == Qt::Key_Delete && views_.rowCount() > 0) {
      window_.commands().trigger(Command::DeleteUrl);
      return true;
    }
    // selectedRow is 0 when no record is chosen, so Enter needs an actual selection.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && views_.selectedRow() > 0) {
      runDefaultAction();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

UrlRecordDialog* RecordActions::openRecordDialog(RecordMode mode) {
  // Edit, Copy and Cut need a chosen record, so they return nullptr when selectedRow is 0. Add
  // always opens.
  if (mode != RecordMode::Add && views_.selectedRow() == 0) return nullptr;
  // One record dialog at a time: a new command replaces the open one.
  if (dialog_) dialog_->close();
  // The dialog gets a snapshot of the Subsection and selection as they are when it opens.
  const ShownRecords shown{views_.currentSubsectionName(), views_.currentSubsectionPosition(), views_.selectedRecord(),
                           views_.selectedRow(), views_.selectedRecords()};
  dialog_ =
      new UrlRecordDialog(window_.session(), window_.prompter(), shown, mode, views_.shownRecordPicture(), &window_);
  connect(dialog_, &UrlRecordDialog::newSubsectionRequested, this,
          [this] { window_.commands().trigger(Command::NewSubsection); });
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  return dialog_;
}

UrlRecordDialog* RecordActions::addLink(const OfferedLink& link, int subsection) {
  // A locked or read-only Section takes no links and returns nullptr.
  if (window_.catalogue().section.locked() || window_.catalogue().section.readOnly()) return nullptr;
  // The target Subsection is shown first, so the dialog's snapshot is taken in that Subsection.
  if (subsection > 0 && subsection != views_.currentSubsectionPosition()) views_.showSubsection(subsection);
  UrlRecordDialog* dialog = openRecordDialog(RecordMode::Add);
  if (!dialog) return nullptr;
  // The link's address and title prefill the dialog's fields.
  dialog->fill(link.address, link.title);
  return dialog;
}

UrlRecordDialog* RecordActions::openDialog() const { return dialog_; }

void RecordActions::deleteRecords() {
  const auto focused = views_.selectedRecord();
  // Deletion needs a focused record and a Subsection shown, since a position below 1 means none.
  if (!focused || views_.currentSubsectionPosition() < 1) return;
  Catalogue& catalogue = window_.catalogue();
  const Selection selection = views_.selectedRecords();
  const Question ask = deleteRecordsQuestion(catalogue, selection, focused->address);
  if (!window_.prompter().question(&window_, fromUtf8(ask.title), fromUtf8(ask.text))) return;

  const std::string subsection = views_.currentSubsectionName();
  // Several records are deleted together from the selection's lines, and no picture question is
  // asked.
  if (selection.size() > 1) {
    window_.report(window_.session().deleteRecords(subsection, selection.lines, true));
    return;
  }
  // A single record is rebuilt into its line with composeRecord. If deleting it fails, report
  // returns false and the picture question is skipped.
  if (!window_.report(window_.session().deleteRecords(subsection, {composeRecord(*focused)}, false))) return;
  const Question picture = deletePictureQuestion(catalogue, focused->picture);
  // An empty question text means there is no picture to offer for deletion.
  if (!picture.text.empty() && window_.prompter().question(&window_, fromUtf8(picture.title), fromUtf8(picture.text)))
    deletePictureFile(catalogue, focused->picture);
}

void RecordActions::runDefaultAction() {
  auto& commands = window_.commands();
  // Option values 1 to 3 choose the command. Any other value, such as 0, does nothing.
  switch (window_.catalogue().prefs.options.integer(kOptDoubleClickAction)) {
    case 1: commands.trigger(Command::OpenUrl); break;
    case 2: commands.trigger(Command::OpenUrlNewWindow); break;
    case 3: commands.trigger(Command::ExecuteCommand); break;
    default: break;
  }
}

void RecordActions::showUrlMenu(const QPoint& pos) {
  // No menu appears over an empty URL list, but the Subsection menu always appears.
  if (views_.rowCount() == 0) return;
  // Command states are refreshed first so the menu items match the current selection.
  window_.updateCommandStates();
  // The position arrives in viewport coordinates and is mapped to global coordinates for the
  // popup.
  window_.commands().menu(Menu::UrlList)->popup(pane_.urlList()->viewport()->mapToGlobal(pos));
}

void RecordActions::showSubsectionMenu(const QPoint& pos) {
  window_.updateCommandStates();
  window_.commands().menu(Menu::SubsectionList)->popup(pane_.subsectionList()->viewport()->mapToGlobal(pos));
}

}  // namespace mevro::gui
