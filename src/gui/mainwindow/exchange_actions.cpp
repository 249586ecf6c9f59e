// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/exchange_actions.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <cstdio>

#include "core/editing/catalogue_view.h"
#include "core/exchange/bookmarks.h"
#include "core/exchange/load_from.h"
#include "core/exchange/merger.h"
#include "core/exchange/section_files.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/config/common_dialog.h"
#include "gui/exchange/noted_work.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/info_dialog.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/protection_actions.h"
#include "gui/mainwindow/url_list_model.h"

namespace mevro::gui {

namespace fs = std::filesystem;

namespace {

// encodeName gives the name in the local file-name encoding, so the std path names the same file
// the dialog chose; decodeName in report() turns it back.
fs::path toPath(const QString& file) { return fs::path(QFile::encodeName(file).toStdString()); }

// The catalogue for the work's own thread. The loaded Section's lines get bytes of their
// own: copies of a line list share the bytes that edits add lines to.
Catalogue workingCopy(const Catalogue& catalogue) {
  Catalogue copy = catalogue;
  copy.section.replaceFromDisk(LineList(catalogue.section.lines().toLines()));
  return copy;
}

}  // namespace

// Shared between the work's lambda and the end-of-work lambda, so the copy lives until both have
// run, whichever thread lets go last.
struct ExchangeActions::Job {
  Catalogue catalogue;
  KeystreamGenerator generator;
};

ExchangeActions::ExchangeActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views,
                                 ProtectionActions& protection)
    : QObject(&window), window_(window), views_(views), protection_(protection), catalogue_(catalogue) {
  setObjectName(QStringLiteral("ExchangeActions"));
  // The default opener hands the written report to the desktop's handler for its file type; tests
  // replace it with setFileOpener().
  openFile_ = [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
  // Points at the protection's one generator; takeOver() writes the work's generator back through
  // it, so the keystream goes on unbroken.
  generator_ = &protection_.generator();
  auto& commands = window_.commands();
  commands.setHandler(Command::SaveSection, [this] { saveSection(); });
  commands.setHandler(Command::SaveSubsection, [this] { saveSubsection(); });
  commands.setHandler(Command::SaveBookmarks, [this] { saveBookmarks(); });
  commands.setHandler(Command::LoadSection, [this] { loadSection(); });
  commands.setHandler(Command::LoadSubsection, [this] { loadSubsection(); });
  commands.setHandler(Command::LoadBookmarks, [this] { loadBookmarks(); });
  commands.setHandler(Command::ReportHtml, [this] { report(ReportKind::Html); });
  commands.setHandler(Command::ReportText, [this] { report(ReportKind::Text); });
  commands.setHandler(Command::LoadFromMevro, [this] { loadFromMevro(); });
  commands.setHandler(Command::MergeSections, [this] { mergeSections(); });
  // At shutdown, running work is stopped and waited for, and what it wrote is taken over before
  // the window goes.
  connect(&window_, &MainWindow::shuttingDown, this, &ExchangeActions::finishNow);
}

ExchangeActions::~ExchangeActions() {
  // The work reads and writes the catalogue, which outlives this controller only so long.
  run_.stopAndWait();
}

InfoDialog* ExchangeActions::infoDialog() const { return info_.data(); }

ProgressWindow* ExchangeActions::progressWindow() const { return progress_.data(); }

std::optional<fs::path> ExchangeActions::chooseFile(bool save, const QString& title, const QString& filter,
                                                    const QString& appendSuffix) {
  CommonDialog dialog(dialogs_);
  dialog.hWnd = &window_;
  dialog.DialogTitle = title;
  dialog.Filter = filter;
  dialog.FilterIndex = 1;
  if (save)
    dialog.ShowSave();
  else
    dialog.ShowOpen();
  // A zero APIReturn or an empty name counts as cancelled: nullopt, and every caller then returns
  // without doing anything.
  if (dialog.APIReturn == 0 || dialog.FileName.isEmpty()) return std::nullopt;
  // The suffix is added unconditionally: "list" becomes "list.obs", and "list.obs" becomes
  // "list.obs.obs".
  return toPath(dialog.FileName + appendSuffix);
}

void ExchangeActions::showMessages(const EditResult& result) { showEditResult(window_.prompter(), &window_, result); }

void ExchangeActions::saveSection() {
  // The file written is the chosen name with ".obs" added, whatever it ends in.
  const auto file =
      chooseFile(true, QStringLiteral("Save Section"), QStringLiteral("Save (*.obs)|*.obs"), QStringLiteral(".obs"));
  if (!file) return;
  if (const Outcome written = exportSection(catalogue_, *file); !written) window_.report(written);
}

void ExchangeActions::saveSubsection() {
  const UrlListModel* model = views_.urlModel();
  // With no list, or an empty one, no file dialog opens and nothing is written.
  if (!model || model->rowCount() == 0) return;
  const auto file =
      chooseFile(true, QStringLiteral("Save Subsection"), QStringLiteral("Save (*.obm)|*.obm"), QStringLiteral(".obm"));
  if (!file) return;
  // The rows in the order the list shows them.
  std::vector<UrlRecord> records;
  for (const RecordRow& row : model->rows()) records.push_back(row.record);
  if (const Outcome written = exportSubsection(records, *file, catalogue_.isSecret(catalogue_.currentSection));
      !written)
    window_.report(written);
}

void ExchangeActions::loadSection() {
  const auto file = chooseFile(false, QStringLiteral("Load Section"), QStringLiteral("Section (*.obs)|*.obs"));
  if (!file) return;
  const std::filesystem::path path = *file;
  // The import runs through the session, which hands it the catalogue; its messages are shown
  // whether it succeeded or not.
  showMessages(window_.session().changeSections([&path](Catalogue& c) { return importSection(c, path); }));
}

void ExchangeActions::loadSubsection() {
  const std::string name = views_.currentSubsectionName();
  if (views_.currentSubsectionPosition() == 0) return;
  const YesNoQuestion q = importSubsectionQuestion(catalogue_, name);
  // A declined question ends here, before any file dialog opens.
  if (!window_.prompter().question(&window_, fromUtf8(q.title), fromUtf8(q.text))) return;
  const auto file = chooseFile(false, QStringLiteral("Load Subsection"), QStringLiteral("Section (*.obm)|*.obm"));
  if (!file) return;
  const std::filesystem::path path = *file;
  showMessages(window_.session().changeSubsections(
      [&name, &path](Catalogue& c) { return importSubsection(c, name, path); }, {name, 0}));
}

void ExchangeActions::saveBookmarks() {
  const auto file = chooseFile(true, QStringLiteral("Save bookmark file"),
                               QStringLiteral("Bookmark file (*.html)|*.html|All files (*.*)|*.*"));
  if (!file) return;
  // Checked only after a file is chosen: a locked secret Section is reported instead of being
  // written out.
  if (catalogue_.section.locked()) {
    window_.report(Outcome::failure("The Section is secret: give the password first."));
    return;
  }
  const int n = catalogue_.currentSection;
  // Only the current Section goes into the bookmark file: its caption, its lines and its secret
  // flag.
  const std::vector<BookmarkSection> sections = {
      {catalogue_.tabs.caption(n), &catalogue_.section.lines(), catalogue_.isSecret(n)}};
  if (const Outcome written = exportBookmarks(sections, *file); !written) window_.report(written);
}

void ExchangeActions::loadBookmarks() {
  const auto file = chooseFile(false, QStringLiteral("Load bookmark file"),
                               QStringLiteral("Bookmark file (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*"));
  if (!file) return;
  // The loaded Section is written first: the import shows the new Section afterwards.
  if (!catalogue_.section.locked() && !window_.report(catalogue_.saveSection(catalogue_.currentSection))) return;
  // The path is copied into the lambda because the lambda runs later on the work's thread, after
  // this method has returned.
  runLong(QStringLiteral("Load bookmark file"), [path = *file](Catalogue& copy, KeystreamGenerator&, const Work& work) {
    return importBookmarks(copy, path, work).result;
  });
}

void ExchangeActions::report(ReportKind kind) {
  // The report's place follows from the data folder and the kind; a file already there is written
  // over or refused as writeReport() decides.
  const fs::path file = reportFile(catalogue_.folder(), kind);
  const Outcome written = writeReport(catalogue_, kind, file);
  // A report cut short by a line that cannot be split is not opened, as any failure.
  if (!written) {
    // A failure without a message is not reported, and then nothing happens at all.
    if (!written.message.empty()) window_.report(written);
    return;
  }
  if (openFile_) openFile_(QFile::decodeName(file.c_str()));
}

void ExchangeActions::loadFromMevro() {
  const QString caption = fromUtf8(loadFromCaption(catalogue_));
  CommonDialog dialog(dialogs_);
  dialog.hWnd = &window_;
  dialog.DialogTitle = QStringLiteral("Load from Mevro");
  dialog.ShowFolder();
  if (dialog.APIReturn == 0 || dialog.FileName.isEmpty()) return;
  const fs::path folder = toPath(dialog.FileName);
  // A folder that is not a data folder, as isOtherDataFolder() judges it, only gets a message.
  if (!isOtherDataFolder(folder)) {
    window_.prompter().message(&window_, QStringLiteral("Не верный каталог!"));
    return;
  }
  // As with the bookmark file, the current Section is saved first; when the save fails,
  // window_.report() returns false and the load never starts.
  if (!catalogue_.section.locked() && !window_.report(catalogue_.saveSection(catalogue_.currentSection))) return;
  runLong(caption, [folder](Catalogue& copy, KeystreamGenerator& generator, const Work& work) {
    // The generator copy goes to loadFromFolder() for the other folder's protection flags;
    // takeOver() keeps where it ends.
    return loadFromFolder(copy, folder, work, &generator).result;
  });
}

void ExchangeActions::mergeSections() {
  if (!catalogue_.section.locked() && !window_.report(catalogue_.saveSection(catalogue_.currentSection))) return;
  // One dialog is made and reused; the QPointer turns null if the dialog is deleted, and a new one
  // is then made.
  if (!info_) {
    info_ = new InfoDialog(&window_);
    info_->setWindowModality(Qt::WindowModal);
  }
  QStringList names;
  for (const auto& c : catalogue_.tabs.captions()) names << fromBytes(c);
  info_->showMerger(fromUtf8(mergerCaption(catalogue_)), names, fromUtf8(catalogue_.prefs.language.text(Text::Cancel)));
  // Drops this object's earlier connections from the dialog, so each opening has exactly one
  // mergeChosen connection and merge() runs once per choice.
  info_->disconnect(this);
  connect(info_, &InfoDialog::mergeChosen, this, &ExchangeActions::merge);
  info_->show();
}

void ExchangeActions::merge(int left, int right) {
  // Invalid pairs, as canMergeSections() judges them, do nothing.
  if (!canMergeSections(catalogue_, left, right)) return;
  // Secret Sections are read and rewritten only for the one who knows their password.
  if (!mergerSecretSections(catalogue_, left, right).empty() &&
      !protection_.askPassword(&window_, fromUtf8(mergerCaption(catalogue_))))
    return;
  runLong(fromUtf8(mergerCaption(catalogue_)), [left, right](Catalogue& copy, KeystreamGenerator&, const Work& work) {
    return mevro::mergeSections(copy, left, right, work);
  });
}

void ExchangeActions::runLong(const QString& caption, LongWork work) {
  // While work runs, a second request is ignored: there is only one copy and one progress window
  // at a time.
  if (busy_) return;
  busy_ = true;
  window_.setLongWorkRunning(true);
  // The copy and the generator copy are made here on the window's thread, before the work starts,
  // so the work never touches the window's catalogue.
  auto job = std::make_shared<Job>(Job{workingCopy(catalogue_), *generator_});
  job_ = job;
  progress_ = new ProgressWindow(&window_, caption, fromUtf8(catalogue_.prefs.language.text(Text::Cancel)));
  // Modal to the whole program, and there until the work has ended (Cancel asks it to
  // stop): no window left open (a record dialog, the secret table) changes the catalogue
  // or its files meanwhile.
  progress_->setWindowModality(Qt::ApplicationModal);
  // Cancel only asks the work to stop; the window stays until takeOver() calls finish().
  progress_->setClosesOnCancel(false);
  connect(progress_, &ProgressWindow::cancelRequested, this, [this] { run_.requestStop(); });
  progress_->show();
  run_ = runNotedInBackground<EditResult>(
      this,
      [job, work = std::move(work)](const Work& control) { return work(job->catalogue, job->generator, control); },
      [this](const QString& what, int count) {
        if (progress_) progress_->showProgress(what, count);
      },
      [this, job](EditResult result) {
        // Only the current job is taken over: if finishNow() already took it over and reset job_,
        // a result that arrives later is dropped.
        if (job_ == job) takeOver(job, result, true);
      });
}

void ExchangeActions::takeOver(std::shared_ptr<Job> job, const EditResult& result, bool interactive) {
  // Cleared first, so the result of the same job cannot be taken over twice.
  job_.reset();
  busy_ = false;
  // The work wrote the Sections' files; the catalogue takes what it made of them, and the
  // generator goes on from where the work left it, as one keystream.
  window_.session().takeOverWorkingCopy(job->catalogue);
  *generator_ = job->generator;
  window_.setLongWorkRunning(false);
  if (progress_) progress_->finish();
  // At shutdown there is no window to show messages in: they go to stderr, and the views are not
  // told of the changes.
  if (!interactive) {
    for (const auto& text : result.messages) std::fprintf(stderr, "mevro: %s\n", text.c_str());
    return;
  }
  // The views learn which Sections changed before the messages are shown, and workFinished is
  // emitted last, after both.
  window_.session().sectionsChangedBy(result);
  showMessages(result);
  emit workFinished();
}

void ExchangeActions::finishNow() {
  if (!job_) return;
  run_.stopAndWait();
  // Work stopped before it produced a result leaves the future without one; an empty EditResult
  // then stands for it.
  const EditResult result = run_.future.resultCount() > 0 ? run_.future.result() : EditResult{};
  takeOver(job_, result, false);
}

}  // namespace mevro::gui
