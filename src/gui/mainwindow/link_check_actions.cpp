// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/link_check_actions.h"

#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QTreeView>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/editing/catalogue_view.h"
#include "core/editing/record_dialog_ops.h"
#include "core/linkcheck/link_archive.h"
#include "core/linkcheck/link_plan.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/text_buffer.h"
#include "gui/common/background_work.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/link_state_view.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/url_list_model.h"

namespace mevro::gui {

namespace {

// The order of this array fixes the index of each state in the counts of a Run: counts[s] belongs
// to kStates[s]. The progress window lists all eight states in this order, while the closing
// summary names only those with a count above zero.
constexpr std::array kStates = {LinkState::Ok,      LinkState::Moved,    LinkState::Dead,       LinkState::Error,
                                LinkState::Timeout, LinkState::TlsError, LinkState::NotChecked, LinkState::Unreachable};

// The record addresses of the loaded Section's lines: every Subsection, or those named
// `subsection`.
void planLines(LinkPlan& plan, const LineList& lines, const std::string* subsection, bool secret) {
  // No Subsection is open until the first header, so record lines above any header are never
  // planned. With no name given, every header opens its part; with a name, only a header of that
  // name opens, and the next header of another name closes it again.
  bool inside = false;
  for (const std::string_view line : lines) {
    if (isHeader(line)) {
      inside = !subsection || headerName(line) == *subsection;
      continue;
    }
    if (!inside) continue;
    // A line that cannot be split is passed over without a word here, unlike a Section read from
    // its file, where the worker reports it.
    if (const auto fields = splitRecordFields(line)) plan.add(fields->address, secret);
  }
}

}  // namespace

// One check: the worker completes the plan (Sections read from their files), then sends
// each result through `fresh`; the window's thread takes them from there.
struct LinkCheckActions::Run {
  LinkPlan plan;
  // Kept so that finishRun can tell whether these Sections still hold the same number and caption
  // before any result is written.
  std::vector<std::pair<int, std::string>> fileSections;  // number and caption when the check began
  std::vector<std::string> problems;                      // files that could not be read (UTF-8)
  // Atomic because the worker sets it and the window's thread reads it in finishRun.
  std::atomic<bool> noNetwork{false};                     // no host could be reached: the check stopped

  std::mutex mutex;
  // The worker appends here for each result; takeResults swaps the whole vector out under the
  // lock.
  std::vector<std::pair<std::size_t, LinkResult>> fresh;  // guarded by `mutex`

  // The window's thread only.
  std::vector<std::optional<LinkResult>> finished;
  // One count per entry of kStates, in the same order.
  std::array<int, kStates.size()> counts{};
  int done = 0;
  int total = 0;
  bool stopped = false;
  // The handle of the worker; the destructor stops it through this and waits for it.
  BackgroundRun<std::size_t> background;
};

LinkCheckActions::LinkCheckActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, ListPane& pane)
    : QObject(&window), window_(window), pane_(pane), catalogue_(catalogue), views_(views) {
  setObjectName(QStringLiteral("LinkCheckActions"));
  auto& commands = window_.commands();
  commands.setHandler(Command::CheckLinksSelected, [this] { check(Scope::Selected); });
  commands.setHandler(Command::CheckLinksSubsection, [this] { check(Scope::Subsection); });
  commands.setHandler(Command::CheckLinksSection, [this] { check(Scope::Section); });
  commands.setHandler(Command::CheckLinksAll, [this] { check(Scope::AllSections); });
  commands.setHandler(Command::OnlyBadLinks,
                      [this] { setOnlyBadLinks(window_.commands().action(Command::OnlyBadLinks)->isChecked()); });
  commands.setHandler(Command::OpenArchivedCopy, [this] { openArchivedCopy(); });
  commands.setHandler(Command::ReplaceWithFinalAddress, [this] { replaceWithFinalAddress(); });
  commands.setHandler(Command::ReplaceWithArchivedAddress, [this] { replaceWithArchivedAddress(); });
  connect(&window_, &MainWindow::commandStatesUpdated, this, &LinkCheckActions::updateStates);

  // The QPointer lets a failure reported after this object is gone be dropped instead of reaching
  // a destroyed window.
  desktop_.openFailed = [self = QPointer<LinkCheckActions>(this)](const std::string& message) {
    if (self) self->window_.prompter().message(&self->window_, fromUtf8(message));
  };

  // The model keeps a pointer to results_, so this member must outlive the model's use of it; the
  // destructor clears that pointer.
  results_ = loadLinkResults(catalogue_.folder());
  UrlListModel* model = views_.urlModel();
  model->setLinkResults(&results_);
  // A refill or an edited row shows rows the filter has not seen.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    filtered_ = false;
    applyFilter();
  });
  connect(model, &QAbstractItemModel::dataChanged, this, &LinkCheckActions::applyFilter);
  showLinkColumn();
}

LinkCheckActions::~LinkCheckActions() {
  // Closing the program during a check keeps what was found so far.
  if (run_) {
    // The worker is stopped before finishRun, so no more results arrive while they are kept;
    // passing false sends any problem to stderr and emits no checkFinished.
    run_->background.stopAndWait();
    finishRun(false);
  }
  // The model must not keep pointing at results_, which goes with this object.
  views_.urlModel()->setLinkResults(nullptr);
}

ProgressWindow* LinkCheckActions::progressWindow() const { return progress_.data(); }

void LinkCheckActions::updateStates() {
  auto& t = window_.commands();
  // A locked or read-only Section blocks checking and replacing; opening an archived copy needs
  // only an archived address.
  const bool locked = catalogue_.section.locked() || catalogue_.section.readOnly();
  const int row = views_.selectedRow();
  const auto record = views_.selectedRecord();
  t.setEnabled(Command::CheckLinksSelected, !locked && record.has_value());
  t.setEnabled(Command::CheckLinksSubsection, !locked && views_.currentSubsectionPosition() > 0);
  t.setEnabled(Command::CheckLinksSection, !locked);
  const bool archived = record && archivedCopyAddress(record->address, record->date).has_value();
  t.setEnabled(Command::OpenArchivedCopy, archived);
  t.setEnabled(Command::ReplaceWithArchivedAddress, archived && !locked);
  // selectedRow counts from 1 with 0 for none, while the model counts from 0: row 1 is model row
  // 0.
  const LinkResult* result = record ? views_.urlModel()->linkResult(row - 1) : nullptr;
  t.setEnabled(Command::ReplaceWithFinalAddress,
               !locked && result && result->state == LinkState::Moved && !result->finalAddress.empty());
  t.setChecked(Command::OnlyBadLinks, onlyBad_);
}

void LinkCheckActions::check(Scope scope) {
  // Only one check runs at a time.
  if (run_) {
    if (progress_) {
      progress_->show();
      progress_->raise();
      progress_->activateWindow();
    }
    return;
  }
  const bool open = !catalogue_.section.locked();
  // A locked current Section allows only the all-Sections check, and then the current Section is
  // left out (open is false).
  if (!open && scope != Scope::AllSections) return;
  auto run = std::make_shared<Run>();
  const int current = catalogue_.currentSection;
  const bool currentSecret = catalogue_.isSecret(current);
  switch (scope) {
    case Scope::Selected:
      for (const auto& line : views_.selectedRecords().lines)
        if (const auto fields = splitRecordFields(line)) run->plan.add(fields->address, currentSecret);
      break;
    case Scope::Subsection: {
      // A position below 1 means no Subsection is chosen.
      if (views_.currentSubsectionPosition() < 1) return;
      const std::string name = views_.currentSubsectionName();
      planLines(run->plan, catalogue_.section.lines(), &name, currentSecret);
      break;
    }
    case Scope::Section: planLines(run->plan, catalogue_.section.lines(), nullptr, currentSecret); break;
    case Scope::AllSections:
      // The loaded Section as it stands (unsaved changes included) when it is open; the
      // others from their files, unless they are secret.
      if (open) planLines(run->plan, catalogue_.section.lines(), nullptr, currentSecret);
      // Section numbers run from 1 to sectionCount. The current Section is never read from its
      // file, so a locked one is left out, and so is any other marked secret.
      for (int n = 1; n <= catalogue_.sectionCount(); ++n)
        if (n != current && !catalogue_.isSecret(n)) run->fileSections.emplace_back(n, catalogue_.tabs.caption(n));
      break;
  }
  // A plan with no addresses goes ahead as long as some Section files remain to be read.
  if (run->plan.addresses.empty() && run->fileSections.empty()) {
    window_.prompter().message(&window_, window_.text(Text::NoLinksToCheck));
    return;
  }
  if (const auto problem = linkCheckUnavailable()) {
    window_.prompter().message(&window_, fromUtf8(*problem));
    return;
  }

  // progress_ is a QPointer, so it becomes null on its own once the window deletes itself on
  // close.
  progress_ = new ProgressWindow(&window_, window_.text(Text::CheckLinks), window_.text(Text::Cancel));
  progress_->setObjectName(QStringLiteral("FrmLinkCheck"));
  // The check takes its time: the main window stays free meanwhile.
  progress_->setWindowModality(Qt::NonModal);
  progress_->showProgress(window_.text(Text::ReadingSections), 0);
  // stopped only marks the summary as cancelled; the run still ends through the completion
  // callback, which calls finishRun.
  connect(progress_, &ProgressWindow::cancelRequested, this, [this] {
    if (!run_) return;
    run_->stopped = true;
    run_->background.requestStop();
  });
  // Over the middle of the main window, its title in reach.
  progress_->adjustSize();
  progress_->move(window_.geometry().center() - progress_->rect().center());
  progress_->show();

  // The paths are worked out here on the window's thread, so the worker never touches the
  // catalogue.
  std::vector<std::filesystem::path> files;
  for (const auto& section : run->fileSections) files.push_back(catalogue_.folder().sectionFile(section.first));
  // run_ is set before the worker starts, so the callbacks find it set.
  run_ = run;
  // The raw pointer identifies this run: a callback that arrives after run_ was cleared or
  // replaced does nothing.
  Run* r = run.get();
  run->background = runInBackground<std::size_t>(
      this,
      [run, files = std::move(files), options = options_](const Work& work) -> std::size_t {
        for (const auto& path : files) {
          // A stop while the files are still being read ends the run before any address is
          // checked.
          if (work.stopRequested()) return 0;
          const auto text = readFileBuffer(path);
          // Files are read on the worker, and the problems list is filled here before any address
          // is checked; finishRun reads it once the work is done. The false passed to
          // addSectionText marks these addresses as not secret, since secret Sections were left
          // out above.
          if (!text)
            run->problems.push_back(readErrorMessage(path));
          else if (!run->plan.addSectionText(text->view(), false))
            run->problems.push_back("A record line of " + displayPath(path) +
                                    " cannot be split; the records after it were not checked.");
        }
        Run* shared = run.get();
        bool noNetwork = false;
        // Each result comes back with its index into plan.addresses, which is complete by the time
        // checking starts.
        const std::size_t given = checkLinks(
            shared->plan.addresses, options, work,
            [shared](std::size_t i, const LinkResult& result) {
              // The lock is needed because takeResults swaps fresh from the window's thread.
              const std::lock_guard lock(shared->mutex);
              shared->fresh.emplace_back(i, result);
            },
            &noNetwork);
        shared->noNetwork = noNetwork;
        return given;
      },
      [this, r](int done, int total) {
        // Results are taken in with each progress step, not only at the end.
        if (run_.get() == r) showProgress(done, total);
      },
      [this, r](std::size_t) {
        if (run_.get() == r) finishRun(true);
      });
}

// Results are swapped out under the lock, which is then released at once; everything else happens
// on the window's thread.
void LinkCheckActions::takeResults() {
  Run& run = *run_;
  std::vector<std::pair<std::size_t, LinkResult>> fresh;
  {
    const std::lock_guard lock(run.mutex);
    fresh.swap(run.fresh);
  }
  // With nothing new, the model is not told and the column is left as it is.
  if (fresh.empty()) return;
  // A result comes only once the plan is complete.
  run.finished.resize(run.plan.addresses.size());
  for (auto& [index, result] : fresh) {
    for (std::size_t s = 0; s < kStates.size(); ++s)
      if (kStates[s] == result.state) ++run.counts[s];
    // results_ is updated at once, so the link column shows a result even if finishRun later keeps
    // nothing.
    results_[run.plan.addresses[index]] = result;
    run.finished[index] = std::move(result);
  }
  // The model is told about the new results, and the link column appears once the first result
  // exists.
  views_.urlModel()->linkResultsChanged();
  showLinkColumn();
}

void LinkCheckActions::showProgress(int done, int total) {
  // Results are taken first so that the counts shown match the step reported.
  takeResults();
  run_->done = done;
  run_->total = total;
  if (!progress_) return;
  const LanguageTable& language = catalogue_.prefs.language;
  progress_->showProgress(
      fromUtf8(textWith(language, Text::CheckedOfAddresses, {std::to_string(done), std::to_string(total)})), done);
  QStringList counts;
  for (std::size_t s = 0; s < kStates.size(); ++s)
    counts << QStringLiteral("%1: %2").arg(linkStateCaption(language, kStates[s])).arg(run_->counts[s]);
  progress_->setCountText(counts.join(QStringLiteral(", ")));
}

void LinkCheckActions::finishRun(bool interactive) {
  // This must come before run_ is moved from, because takeResults reads through run_; once it is
  // empty, running() is false and any late callbacks are ignored.
  takeResults();
  const std::shared_ptr<Run> run = std::move(run_);
  // One slot per planned address: an address with no result (cancelled, or no network) stays empty
  // for keepLinkResults.
  run->finished.resize(run->plan.addresses.size());
  if (progress_) progress_->close();  // it deletes itself
  progress_.clear();

  QStringList problems;
  // Without network no unreachable result was given: the earlier ones stay in the file.
  if (run->noNetwork) problems << window_.text(Text::NoNetwork);
  for (const auto& p : run->problems) problems << fromUtf8(p);
  // A Section read from its file must still be an open Section where it was: one marked
  // secret (or moved) meanwhile must not have its addresses written.
  bool sameSections = true;
  // A Section counts as changed if its number is now past the last Section, if it is now secret,
  // or if its caption differs. Then nothing is written, although the link column still shows the
  // results for this session.
  for (const auto& [n, caption] : run->fileSections)
    if (n > catalogue_.sectionCount() || catalogue_.isSecret(n) || catalogue_.tabs.caption(n) != caption)
      sameSections = false;
  if (!sameSections) {
    problems << window_.text(Text::SectionsChangedDuringCheck);
  } else if (const Outcome kept = keepLinkResults(catalogue_, run->plan, run->finished); !kept) {
    problems << fromUtf8(kept.message);
  }

  // checked is the number of results received, so a check of 10 addresses cancelled after 4
  // reports 4 of 10, with the stopped text in front.
  int checked = 0;
  QStringList counts;
  for (std::size_t s = 0; s < kStates.size(); ++s) {
    checked += run->counts[s];
    if (run->counts[s] > 0)
      counts
          << QStringLiteral("%1: %2").arg(linkStateCaption(catalogue_.prefs.language, kStates[s])).arg(run->counts[s]);
  }
  const std::string summary = textWith(catalogue_.prefs.language, Text::LinksChecked,
                                       {std::to_string(checked), std::to_string(run->plan.addresses.size())});
  window_.setPanel(5, (run->stopped ? window_.text(Text::CheckStopped) + QLatin1Char(' ') : QString()) +
                          fromUtf8(summary) + QLatin1Char(' ') + counts.join(QStringLiteral(", ")));
  // Applied again so that, with only bad links shown, rows follow their new states.
  applyFilter();
  if (!problems.isEmpty()) {
    // A check closed from the destructor has no dialog to show, so its problems go to stderr.
    if (interactive)
      window_.prompter().message(&window_, problems.join(QLatin1Char('\n')));
    else
      std::fprintf(stderr, "mevro: %s\n", problems.join(QLatin1Char('\n')).toLocal8Bit().constData());
  }
  if (interactive) emit checkFinished();
}

void LinkCheckActions::setOnlyBadLinks(bool only) {
  onlyBad_ = only;
  // The check mark is set here too, so a call that does not come from the menu keeps it in step.
  window_.commands().setChecked(Command::OnlyBadLinks, only);
  applyFilter();
}

void LinkCheckActions::applyFilter() {
  // With the filter off and nothing hidden, the pass over the rows is skipped.
  if (!onlyBad_ && !filtered_) return;
  QTreeView* list = pane_.urlList();
  const UrlListModel* model = views_.urlModel();
  bool selectedHidden = false;
  for (int r = 0; r < model->rowCount(); ++r) {
    const LinkResult* result = model->linkResult(r);
    // With the filter on, a row with no result at all is hidden as well.
    const bool hide = onlyBad_ && !(result && needsAttention(result->state));
    list->setRowHidden(r, {}, hide);
    selectedHidden = selectedHidden || (hide && list->selectionModel()->isRowSelected(r, {}));
  }
  // filtered_ lets turning the filter off make one pass that shows every row again.
  filtered_ = onlyBad_;
  // A record the user cannot see is no target for the record commands (Delete above all).
  if (selectedHidden || (list->currentIndex().isValid() && list->isRowHidden(list->currentIndex().row(), {}))) {
    list->selectionModel()->clear();
    views_.setRecordChosen(false);
  }
}

// The link column stays hidden until at least one result is known.
void LinkCheckActions::showLinkColumn() { pane_.urlList()->setColumnHidden(kLinkColumn, results_.empty()); }

void LinkCheckActions::openArchivedCopy() {
  const auto record = views_.selectedRecord();
  if (!record) return;
  const auto address = archivedCopyAddress(record->address, record->date);
  if (!address) return;
  // launcher_ is desktop_ unless a test has given another.
  if (!launcher_->openWithDesktop(*address))
    window_.prompter().message(&window_, window_.text(Text::CannotOpen) + QLatin1Char(' ') + fromUtf8(*address));
}

void LinkCheckActions::replaceWithFinalAddress() {
  // The conditions are checked again because the command may run after the state has changed since
  // updateStates.
  const LinkResult* result = views_.urlModel()->linkResult(views_.selectedRow() - 1);
  if (!result || result->state != LinkState::Moved || result->finalAddress.empty()) return;
  replaceAddress(result->finalAddress);
}

void LinkCheckActions::replaceWithArchivedAddress() {
  const auto record = views_.selectedRecord();
  if (!record) return;
  if (const auto address = archivedCopyAddress(record->address, record->date)) replaceAddress(*address);
}

void LinkCheckActions::replaceAddress(const std::string& addressUtf8) {
  const int row = views_.selectedRow();
  const auto record = views_.selectedRecord();
  // The edit needs a chosen Subsection, which it keeps for both source and target.
  if (!record || views_.currentSubsectionPosition() < 1) return;
  RecordRequest request;
  request.mode = RecordMode::Edit;
  request.targetSection = catalogue_.currentSection;
  request.sourceSection = catalogue_.currentSection;
  request.subsection = views_.currentSubsectionName();
  request.sourceSubsection = request.subsection;
  request.address = addressUtf8;
  // The Edit keeps the Section, the Subsection, the description and the picture; editedLine, built
  // from the old record, marks the line being replaced, and only the address is new.
  request.description = decode(record->description);
  request.picture = record->picture;
  request.editedLine = composeRecord(*record);
  window_.report(window_.session().applyRecord(request, row).outcome);
}

}  // namespace mevro::gui
