// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/find_actions.h"

#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "core/editing/record_ops.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"

namespace mevro::gui {

namespace {
// Shown at the end of a search; it has no place in the language files.
const char* const kSearchFinished = "Поиск завершен";
}  // namespace

FindActions::FindActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, FindPanelWidget& panel,
                         ListPane& pane)
    : QObject(&window), window_(window), pane_(pane), catalogue_(catalogue), views_(views), panel_(panel) {
  connect(&panel_, &FindPanelWidget::findPressed, this, &FindActions::find);
  connect(&panel_, &FindPanelWidget::searchChanged, this, [this] { session_.restart(); });
  connect(&panel_, &FindPanelWidget::stopPressed, this, [this] { stopRequested_ = true; });
  connect(&panel_, &FindPanelWidget::duplicatesPressed, this, &FindActions::removeDuplicates);
  window_.commands().setHandler(Command::FindPanel, [this] { togglePanel(); });
  // Ctrl+F, the entry's key, always brings the panel with the focus in its text; only
  // the entry and the panel's button hide it again.
  window_.commands().action(Command::FindPanel)->installEventFilter(this);
  window_.commands().setHandler(Command::FindNext, [this] { findNext(); });
}

FindActions::~FindActions() {
  if (panel_.searching()) panel_.setSearching(false);
}

bool FindActions::searching() const { return panel_.searching(); }

void FindActions::applyPanelOption() {
  const bool shown = catalogue_.prefs.options.get(kOptFindPanel) == "1";
  panel_.setVisible(shown);
  window_.commands().setChecked(Command::FindPanel, shown);
}

void FindActions::togglePanel() { setPanelShown(panel_.isHidden()); }

void FindActions::showPanel() { setPanelShown(true); }

void FindActions::setPanelShown(bool show) {
  panel_.setVisible(show);
  window_.commands().setChecked(Command::FindPanel, show);
  catalogue_.prefs.options.set(kOptFindPanel, show ? "1" : "2");
  if (show) panel_.focusText();
}

bool FindActions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut && watched == window_.commands().action(Command::FindPanel)) {
    showPanel();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void FindActions::find() {
  if (panel_.searching()) return;
  std::string text;
  std::vector<std::string> missing;
  if (!toBytes(panel_.text(), text, &missing)) {
    window_.prompter().message(&window_, unrepresentableText(missing, catalogue_.prefs.language));
    return;
  }
  scope_ = panel_.scope();
  stopRequested_ = false;
  handle(session_.press(*this, text, panel_.fields(), scope_));
}

void FindActions::findNext() {
  if (panel_.isHidden()) showPanel();
  // The panel rests while a locked Section is shown, as its Find button does.
  if (!panel_.isEnabled()) return;
  if (panel_.text().trimmed().isEmpty()) {
    panel_.focusText();
    return;
  }
  find();
}

void FindActions::resumeWalk() {
  if (stopRequested_) {
    session_.stop();
    endSearch();
    window_.statusBar()->showMessage(
        window_.text(Text::SearchStoppedIn) + QLatin1Char(' ') + QString::number(session_.walkingSection()), 10000);
    emit searchEnded();
    return;
  }
  handle(session_.resume(*this));
}

void FindActions::handle(const FindProgress& progress) {
  using Kind = FindProgress::Kind;
  if (progress.kind == Kind::Ignored) return;
  if (progress.kind == Kind::Continue) {
    // The next Section is searched from the event loop: the window paints and Escape works.
    panel_.setSearching(true);
    QTimer::singleShot(0, this, &FindActions::resumeWalk);
    return;
  }
  endSearch();
  const auto& skipped = session_.skippedSections();
  if (!skipped.empty()) {
    QStringList names;
    for (int n : skipped) names << QStringLiteral("%1 \"%2\"").arg(n).arg(fromBytes(catalogue_.tabs.caption(n)));
    window_.statusBar()->showMessage(
        window_.text(Text::LockedNotSearched) + QLatin1Char(' ') + names.join(QStringLiteral(", ")), 15000);
  }
  if (progress.kind == Kind::Found) showMatch(progress.match);
  // A Section that could not be saved was reported by the tab change itself.
  if (progress.kind == Kind::Finished) window_.prompter().message(&window_, QString::fromUtf8(kSearchFinished));
  emit searchEnded();
}

void FindActions::endSearch() { panel_.setSearching(false); }

void FindActions::showMatch(const FindMatch& match) {
  // The match is shown as a click on its Subsection shows it (the Subsection searched, or
  // the one the match lies in).
  if (scope_ != FindScope::Subsection)
    views_.showSubsection(match.subsection);
  else if (views_.currentSubsectionPosition() > 0)
    views_.showSubsection(views_.currentSubsectionPosition());
  const QModelIndex index = pane_.urlList()->model()->index(match.row - 1, 0);
  if (!index.isValid()) return;
  pane_.urlList()->setFocus(Qt::OtherFocusReason);
  // The focus arriving on the list may already have made the first row current without
  // choosing it: the match becomes current afresh, so that its record is shown.
  pane_.urlList()->selectionModel()->clearCurrentIndex();
  pane_.urlList()->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  pane_.urlList()->scrollTo(index);
}

void FindActions::removeDuplicates() {
  if (panel_.searching()) return;
  if (catalogue_.section.locked() || catalogue_.section.readOnly()) {
    window_.report(Outcome::failure(lockedMessage(catalogue_.prefs.language)));
    return;
  }
  // Without a Subsection shown the list is empty: nothing to remove, but the check runs.
  window_.session().removeDuplicates(views_.currentSubsectionPosition() > 0 ? views_.currentSubsectionName()
                                                                            : std::string());
  window_.prompter().message(&window_, window_.text(Text::CheckFinished));
}

int FindActions::sectionCount() const { return catalogue_.sectionCount(); }

int FindActions::currentSection() const { return catalogue_.currentSection; }

const LineList& FindActions::lines() const { return catalogue_.section.lines(); }

bool FindActions::locked() const { return catalogue_.section.locked(); }

std::string FindActions::currentSubsection() const {
  return views_.currentSubsectionPosition() > 0 ? views_.currentSubsectionName() : std::string();
}

std::string FindActions::selectSection(int n) {
  views_.selectSection(n);
  // The tab change showed why the Section shown could not be saved; it stays.
  return catalogue_.currentSection == n ? std::string() : std::string("not saved");
}

// A secret Section is locked each time it is shown.
bool FindActions::lockedWhenShown(int n) const { return catalogue_.isSecret(n); }

std::filesystem::path FindActions::sectionFile(int n) const { return catalogue_.folder().sectionFile(n); }

}  // namespace mevro::gui
