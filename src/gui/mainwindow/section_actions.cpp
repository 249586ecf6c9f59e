// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/section_actions.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>
#include <QTabBar>

#include "core/editing/section_ops.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/editing/copy_subsection_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"

namespace mevro::gui {

// The controller is parented to the window, so it lives as long as the window does. session_ is
// read from window.session() during initialization, which needs window_ to be declared before it
// (it is).
SectionActions::SectionActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, QTabBar& tabs)
    : QObject(&window),
      window_(window),
      session_(window.session()),
      tabs_(&tabs),
      catalogue_(catalogue),
      views_(views) {
  setObjectName(QStringLiteral("SectionActions"));
  // With reload set, the tabs are rebuilt and the current Section is shown again. Without it, only
  // the tab captions and count are refreshed and the shown Section stays as it is.
  connect(&session_, &CatalogueSession::sectionsChanged, this, [this](bool reload, bool reportReadError) {
    if (reload)
      showSections(reportReadError);
    else
      rebuildTabs();
  });
  // Every Section and Subsection command is routed through the window's command table. Cut
  // Subsection runs moveSubsection, the same path as Copy but in Move mode.
  auto& commands = window_.commands();
  commands.setHandler(Command::NewSection, [this] { newSection(); });
  commands.setHandler(Command::RenameSection, [this] { renameSection(); });
  commands.setHandler(Command::DeleteSection, [this] { deleteSection(); });
  commands.setHandler(Command::MoveSectionLeft, [this] { moveSectionLeft(); });
  commands.setHandler(Command::MoveSectionRight, [this] { moveSectionRight(); });

  commands.setHandler(Command::NewSubsection, [this] { newSubsection(); });
  commands.setHandler(Command::RenameSubsection, [this] { renameSubsection(); });
  commands.setHandler(Command::DeleteSubsection, [this] { deleteSubsection(); });
  commands.setHandler(Command::CopySubsection, [this] { copySubsection(); });
  commands.setHandler(Command::CutSubsection, [this] { moveSubsection(); });
}

CopySubsectionDialog* SectionActions::transferDialog() const { return transferDialog_.data(); }

void SectionActions::showMessages(const EditResult& result) { showEditResult(window_.prompter(), &window_, result); }

// Besides the copy/move dialog, any visible top-level widget whose object name is "FrmAddUrl" is
// closed, matched by that name alone.
void SectionActions::closeTargetDialogs() {
  if (transferDialog_) transferDialog_->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("FrmAddUrl") && w->isVisible()) w->close();
}

void SectionActions::rebuildTabs() {
  // The Section lists of the record and copy/move dialogs name Sections by their tab
  // numbers, which a new, moved, deleted or renamed Section changes: such a dialog would
  // write into whichever Section now has the chosen number, so it ends here.
  closeTargetDialogs();
  QTabBar* tabs = tabs_;
  // Removing, adding and selecting tabs would emit the bar's change signals. Blocking them keeps a
  // rebuild from acting as if the user had picked a tab.
  const QSignalBlocker block(tabs);
  const int count = catalogue_.sectionCount();
  while (tabs->count() > count && tabs->count() > 1) tabs->removeTab(tabs->count() - 1);
  for (int i = 0; i < count; ++i) {
    // Catalogue captions are numbered from 1, tab indexes from 0. Existing tabs are relabelled in
    // place and missing ones appended.
    const QString caption = fromBytes(catalogue_.tabs.caption(i + 1));
    if (i < tabs->count())
      tabs->setTabText(i, caption);
    else
      tabs->addTab(caption);
  }
  // currentSection is 1-based, so Section 3 selects index 2.
  tabs->setCurrentIndex(catalogue_.currentSection - 1);
}

void SectionActions::showSections(bool reportReadError) {
  // The tabs are rebuilt even when the shown Section is then left untouched.
  rebuildTabs();
  // A Section whose changes could not be written stays shown as it is.
  if (catalogue_.section.modified()) return;
  views_.selectSection(catalogue_.currentSection, reportReadError);
}

// Returns the 1-based number of the selected tab, or the catalogue's current Section when no tab
// is selected (index -1). Example: index 2 gives Section 3.
static int selectedTab(const QTabBar& tabs, const Catalogue& catalogue) {
  const int index = tabs.currentIndex();
  return index >= 0 ? index + 1 : catalogue.currentSection;
}

void SectionActions::newSection() {
  const InputPrompt p = newSectionPrompt(catalogue_);
  const auto answer = window_.prompter().input(&window_, fromUtf8(p.prompt), fromUtf8(p.title), fromUtf8(p.proposed));
  // A missing answer means the prompt was cancelled, and nothing changes.
  if (!answer) return;
  const std::string name = answer->toStdString();
  // The result's messages and warnings are shown whatever the outcome, including a refusal.
  showMessages(session_.changeSections([&name](Catalogue& c) { return mevro::newSection(c, name); }));
}

void SectionActions::renameSection() {
  const int tab = selectedTab(*tabs_, catalogue_);
  const InputPrompt p = renameSectionPrompt(catalogue_, tab);
  const auto answer = window_.prompter().input(&window_, fromUtf8(p.prompt), fromUtf8(p.title), fromUtf8(p.proposed));
  if (!answer) return;
  showMessages(session_.renameSection(tab, answer->toStdString()));
}

void SectionActions::deleteSection() {
  // A non-empty refusal means the Section may not be deleted. It is shown before the question, so
  // the user is never asked about a deletion that cannot happen.
  if (const std::string refusal = deleteSectionRefusal(catalogue_); !refusal.empty()) {
    window_.prompter().message(&window_, fromUtf8(refusal));
    return;
  }
  // The tab number is read after the refusal check and captured by value, so the operation acts on
  // the Section the question named.
  const int tab = selectedTab(*tabs_, catalogue_);
  const YesNoQuestion q = deleteSectionQuestion(catalogue_, tab);
  if (!window_.prompter().question(&window_, fromUtf8(q.title), fromUtf8(q.text), QMessageBox::NoIcon)) return;
  showMessages(session_.changeSections([tab](Catalogue& c) { return mevro::deleteSection(c, tab); }));
}

void SectionActions::moveSectionLeft() { moveSection(true); }
void SectionActions::moveSectionRight() { moveSection(false); }

void SectionActions::moveSection(bool left) {
  const int tab = selectedTab(*tabs_, catalogue_);
  const MoveDirection direction = left ? MoveDirection::Left : MoveDirection::Right;
  showMessages(
      session_.changeSections([tab, direction](Catalogue& c) { return mevro::moveSection(c, tab, direction); }));
}

void SectionActions::newSubsection() {
  const InputPrompt p = newSubsectionPrompt(catalogue_);
  const auto answer = window_.prompter().input(&window_, fromUtf8(p.prompt), fromUtf8(p.title), fromUtf8(p.proposed));
  if (!answer) return;
  // The position of the Subsection shown before the change is passed along to changeSubsections,
  // with no value in the first slot.
  const int shown = views_.currentSubsectionPosition();
  const std::string name = answer->toStdString();
  showMessages(session_.changeSubsections([&name](Catalogue& c) { return mevro::newSubsection(c, name); },
                                          {std::nullopt, shown}));
}

void SectionActions::renameSubsection() {
  const int position = views_.currentSubsectionPosition();
  // Positions are 1-based; below 1 no Subsection is shown, and the command does nothing.
  if (position < 1) return;
  const InputPrompt p = renameSubsectionPrompt(catalogue_, position);
  const auto answer = window_.prompter().input(&window_, fromUtf8(p.prompt), fromUtf8(p.title), fromUtf8(p.proposed));
  if (!answer) return;
  const std::string name = answer->toStdString();
  showMessages(
      session_.changeSubsections([position, &name](Catalogue& c) { return mevro::renameSubsection(c, position, name); },
                                 {std::nullopt, position}));
}

void SectionActions::deleteSubsection() {
  const int position = views_.currentSubsectionPosition();
  if (position < 1) return;
  if (const std::string refusal = deleteSubsectionRefusal(catalogue_, position); !refusal.empty()) {
    window_.prompter().message(&window_, fromUtf8(refusal));
    return;
  }
  const YesNoQuestion q = deleteSubsectionQuestion(catalogue_, position);
  if (!window_.prompter().question(&window_, fromUtf8(q.title), fromUtf8(q.text), QMessageBox::Question)) return;
  // Unlike new and rename, deletion passes an empty pair, with no shown position.
  showMessages(
      session_.changeSubsections([position](Catalogue& c) { return mevro::deleteSubsection(c, position); }, {}));
}

void SectionActions::copySubsection() { openTransfer(TransferMode::Copy); }
void SectionActions::moveSubsection() { openTransfer(TransferMode::Move); }

void SectionActions::openTransfer(TransferMode mode) {
  const int position = views_.currentSubsectionPosition();
  if (position < 1) return;
  // A refusal that is not ok is shown and no dialog opens. An empty set of collected lines also
  // opens none, silently.
  TransferStart start = beginSubsectionTransfer(catalogue_, position, mode);
  if (!start.refusal.ok()) {
    showMessages(start.refusal);
    return;
  }
  if (start.transfer.lines.empty()) return;
  // Only one copy/move dialog is open at a time. transferDialog_ is a QPointer, so it reads null
  // once the dialog object has been deleted.
  if (transferDialog_) transferDialog_->close();
  // The dialog takes ownership of the transfer start, and the window is its parent.
  auto* dialog = new CopySubsectionDialog(catalogue_, window_.prompter(), std::move(start), &window_);
  transferDialog_ = dialog;
  // Only a transfer that changed the source Subsection, such as a move, makes the session announce
  // changed Subsections.
  connect(dialog, &CopySubsectionDialog::transferred, this, [this](bool sourceChanged) {
    if (sourceChanged) session_.subsectionsChangedBy({});
  });
  // The target list and the collected lines belong to the Section shown when the dialog
  // opened: another Section shown, or the Sections renumbered, ends the dialog.
  connect(&views_, &CatalogueViews::sectionSelected, dialog, &QWidget::close);
  connect(&window_, &MainWindow::sectionLoaded, dialog, &QWidget::close);
  dialog->show();
}

}  // namespace mevro::gui
