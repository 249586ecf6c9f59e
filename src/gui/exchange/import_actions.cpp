// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/exchange/import_actions.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

#include <cstdlib>
#include <filesystem>

#include "core/exchange/browser_bookmarks.h"
#include "core/exchange/harvest.h"
#include "core/exchange/import_text.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/exchange/find_url_dialog.h"
#include "gui/exchange/noted_work.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/command_table.h"

namespace mevro::gui {

// Returns nullopt when the folder browser is cancelled, which Qt reports as an empty string; the
// browser starts in the user's home folder.
std::optional<QString> ImportChooser::folder(QWidget* parent, const QString& title) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, title, QDir::homePath());
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

// Same as folder(): the dialog starts in the home folder, and cancelling it (an empty string)
// gives nullopt.
std::optional<QString> ImportChooser::file(QWidget* parent, const QString& title, const QString& filter) {
  const QString chosen = QFileDialog::getOpenFileName(parent, title, QDir::homePath(), filter);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

// The list cannot be edited and starts on the first label. The index is found again from the
// chosen text, so if two labels are the same, either one gives the index of the first. Cancel, or
// text that is not in the list, gives nullopt.
std::optional<int> ImportChooser::profile(QWidget* parent, const QString& title, const QStringList& labels) {
  bool ok = false;
  const QString chosen = QInputDialog::getItem(parent, title, QStringLiteral("Profile:"), labels, 0, false, &ok);
  if (!ok) return std::nullopt;
  const auto index = labels.indexOf(chosen);
  if (index < 0) return std::nullopt;
  return static_cast<int>(index);
}

// The dialog's return code is not used: FindUrlDialog hands its result to its Delivery callback.
void ImportChooser::runDialog(QDialog& dialog) { dialog.exec(); }

namespace {

// The result of reading one web page. `error` is non-empty only when the file could not be read,
// and then `found` is left empty.
struct PageRun {
  PageAddresses found;
  QString error;
};

// The file's path as the user sees it. insertRecords also stores it as the records' description.
QString pathText(const QString& path) { return QDir::toNativeSeparators(path); }

// How much of a page has been scanned.
QString percentText(int percent) { return QString::number(percent) + QStringLiteral(" %"); }

}  // namespace

// Parented to the window, so Qt deletes it with the window. The catalogue reference is taken from
// the session once, here, and used for as long as this object lives.
ImportActions::ImportActions(QWidget& window, CatalogueSession& session, CommandTable& commands, Prompter& prompter,
                             std::function<std::string()> currentSubsection)
    : QObject(&window),
      window_(window),
      session_(session),
      prompter_(prompter),
      currentSubsection_(std::move(currentSubsection)),
      catalogue_(session.catalogue()) {
  setObjectName(QStringLiteral("ImportActions"));
  commands.setHandler(Command::LoadFromFavorites, [this] { loadFromFavorites(); });
  commands.setHandler(Command::LoadFromBrowser, [this] { loadFromBrowser(); });
  commands.setHandler(Command::FindUrlInHtmlFiles, [this] { findUrlInHtmlFile(); });
  commands.setHandler(Command::FindUrlInAllFiles, [this] { findUrlInAnyFile(); });
  // The five fixed "Create Links" commands, paired in order with kLinkMasks[0] to [4]. Reordering
  // either list would give a command the wrong file type.
  const std::pair<Command, std::string_view> fixed[] = {{Command::CreateLinksDoc, kLinkMasks[0]},
                                                        {Command::CreateLinksHtm, kLinkMasks[1]},
                                                        {Command::CreateLinksHtml, kLinkMasks[2]},
                                                        {Command::CreateLinksMht, kLinkMasks[3]},
                                                        {Command::CreateLinksXls, kLinkMasks[4]}};
  for (const auto& [command, mask] : fixed) {
    // Each handler gets its own QString copy of the mask, captured by value.
    const QString m = QString::fromLatin1(mask.data(), static_cast<qsizetype>(mask.size()));
    commands.setHandler(command, [this, m] { createLinks(m); });
  }
  commands.setHandler(Command::CreateLinksOther, [this] { createLinksOther(); });
}

// Stops the last background run started and waits for it to end, so that no run outlives this
// object.
ImportActions::~ImportActions() {
  if (waitRunning_) waitRunning_();
}

ProgressWindow* ImportActions::progressWindow() const { return progress_.data(); }

std::string ImportActions::currentSubsection() const { return currentSubsection_(); }

// Closes any earlier window first, so at most one is open. Its Cancel button calls stopRunning_
// when that is set. The window deletes itself when closed, and then the QPointer progress_ reads
// null; other methods rely on that null to tell that the user cancelled.
ProgressWindow* ImportActions::openProgress(const QString& caption) {
  closeProgress();
  progress_ = new ProgressWindow(&window_, caption, fromUtf8(catalogue_.prefs.language.text(Text::Cancel)));
  connect(progress_, &ProgressWindow::cancelRequested, this, [this] {
    if (stopRunning_) stopRunning_();
  });
  progress_->show();
  return progress_;
}

void ImportActions::closeProgress() {
  if (progress_) progress_->close();
}

// Clearing stopRunning_ ends the run's hold on the progress window. After this a late Cancel stops
// nothing, and walk() accepts a new run.
void ImportActions::sectionWorkEnded(const std::function<EditResult(Catalogue&)>& addSection) {
  closeProgress();
  stopRunning_ = nullptr;
  // The new Section's read error, if any, is shown apart from the import's warnings.
  const EditResult result = session_.changeSections(addSection, false);
  showEditResult(prompter_, &window_, result);
  emit workFinished();
}

// Passing true selects walkFavorites, which is given the fixed favourites mask.
void ImportActions::loadFromFavorites() {
  const auto folder = chooser_->folder(&window_, QStringLiteral("Load from Favorites"));
  if (!folder || folder->isEmpty()) return;
  walk(*folder, std::string(kFavoritesMask), true, QStringLiteral("Copy..."));
}

void ImportActions::createLinks(const QString& mask) {
  const auto folder = chooser_->folder(&window_, QStringLiteral("Create Links on Files"));
  if (!folder || folder->isEmpty()) return;
  walk(*folder, mask.toStdString(), false, QStringLiteral("Find..."));
}

// Asks for another file extension. An answer that otherExtensionMask rejects (nullopt) ends the
// command without a message.
void ImportActions::createLinksOther() {
  const InputPrompt p = otherExtensionPrompt(catalogue_);
  const auto answer = prompter_.input(&window_, fromUtf8(p.prompt), fromUtf8(p.title), fromUtf8(p.proposed));
  if (!answer) return;
  const auto mask = otherExtensionMask(answer->toStdString());
  if (!mask) return;
  createLinks(QString::fromStdString(*mask));
}

// A walk is refused while an earlier run is still on record and its progress window is still open.
// The folder path and the mask are copied into the work, which runs on a pool thread. The Section
// is added on the window's thread when the work ends.
void ImportActions::walk(const QString& folder, const std::string& mask, bool favorites, const QString& caption) {
  if (stopRunning_ && progress_) return;  // one walk at a time
  openProgress(caption);
  const std::filesystem::path path = folder.toStdString();
  auto run = runNotedInBackground<FolderImport>(
      this,
      [path, mask, favorites](const Work& work) {
        return favorites ? walkFavorites(path, work) : walkLinks(path, mask, work);
      },
      [this](const QString& what, int count) {
        if (progress_) progress_->showProgress(what, count);
      },
      [this](FolderImport import) {
        // Taking `import` by reference is sound only because sectionWorkEnded calls the function
        // before it returns.
        sectionWorkEnded([&import](Catalogue& c) { return addFolderImport(c, import); });
      });
  // Each function keeps its own copy of the run handle, so Cancel and the destructor can still
  // reach the run after this method has returned.
  stopRunning_ = [run]() mutable { run.requestStop(); };
  waitRunning_ = [run]() mutable { run.stopAndWait(); };
}

// Checks run in this order: a locked Section ends the command silently; no place to insert shows a
// message; a No to the question ends it; and only then is the file asked for.
std::optional<QString> ImportActions::askHarvestTarget(const QString& filter) {
  if (catalogue_.section.locked()) return std::nullopt;
  if (!harvestInsertPosition(catalogue_, currentSubsection())) {
    prompter_.message(&window_, fromUtf8(harvestNoSubsectionMessage(catalogue_)));
    return std::nullopt;
  }
  const YesNoQuestion q = harvestQuestion(catalogue_, currentSubsection());
  if (!prompter_.question(&window_, fromUtf8(q.title), fromUtf8(q.text))) return std::nullopt;
  const auto file = chooser_->file(&window_, QStringLiteral("Find Url"), filter);
  if (!file || file->isEmpty()) return std::nullopt;
  return file;
}

// The insert position is looked up again for the Subsection saved when the command began. If it is
// no longer there, the message is shown and nothing is inserted.
void ImportActions::insertRecords(const std::vector<std::string>& addresses, const QString& filePath,
                                  const std::string& subsection) {
  bool renamed = false;
  const std::string description = nameToCodePage(pathText(filePath).toStdString(), renamed);
  const auto position = harvestInsertPosition(catalogue_, subsection);
  if (!position) {
    prompter_.message(&window_, fromUtf8(harvestNoSubsectionMessage(catalogue_)));
    return;
  }
  session_.insertHarvested(*position, addresses, description, currentStamp(), subsection);
}

// The Subsection is read before any dialog opens, so the records go where the user was when the
// command began. The window starts at the file's path and "0 %".
void ImportActions::findUrlInHtmlFile() {
  const std::string subsection = currentSubsection();
  const auto file = askHarvestTarget(QStringLiteral("Web page (*.htm *.html)"));
  if (!file) return;
  openProgress(QStringLiteral("Find..."));
  if (progress_) {
    progress_->showProgress(pathText(*file), 0);
    progress_->setCountText(percentText(0));
  }
  const std::string path = file->toStdString();
  const QString filePath = *file;
  auto run = runNotedInBackground<PageRun>(
      this,
      [path](const Work& work) {
        PageRun r;
        const auto bytes = readInputFile(path);
        if (!bytes) {
          r.error = QString::fromStdString(harvestReadError(path));
          return r;
        }
        // The progress window counts how much of the page has been scanned, in percent.
        const Work scan(work.stopToken(), [&work](std::size_t done, std::size_t total) {
          work.note({}, total ? done * 100 / total : 100);
        });
        r.found = harvestPage(*bytes, scan);
        return r;
      },
      [this](const QString&, int percent) {
        if (progress_) progress_->setCountText(percentText(percent));
      },
      [this, filePath, subsection](PageRun r) {
        // A progress window that is already gone means the user cancelled. A read error is still
        // shown, but nothing is inserted.
        const bool cancelled = !progress_ || r.found.cancelled;
        closeProgress();
        stopRunning_ = nullptr;
        if (!r.error.isEmpty()) {
          prompter_.message(&window_, r.error);
        } else if (!cancelled) {
          // The counts are taken before pageRecordOrder consumes `r.found`.
          const std::string counts = pageHarvestMessage(catalogue_, r.found.mails.size(), r.found.urls.size());
          insertRecords(pageRecordOrder(std::move(r.found)), filePath, subsection);
          prompter_.message(&window_, fromUtf8(counts));
        }
        emit workFinished();
      });
  stopRunning_ = [run]() mutable { run.requestStop(); };
  waitRunning_ = [run]() mutable { run.stopAndWait(); };
}

// The dialog is modal and lives on the stack. Its callback runs while it is open, either showing
// the read error or inserting the addresses. workFinished is emitted however the dialog ended.
void ImportActions::findUrlInAnyFile() {
  const std::string subsection = currentSubsection();
  const auto file = askHarvestTarget(QStringLiteral("All files (*)"));
  if (!file) return;
  const QString filePath = *file;
  FindUrlDialog dialog(&window_, catalogue_, filePath,
                       [this, filePath, subsection](const std::vector<std::string>& addresses, const QString& error) {
                         if (!error.isEmpty()) {
                           prompter_.message(&window_, error);
                           return;
                         }
                         insertRecords(addresses, filePath, subsection);
                       });
  chooser_->runDialog(dialog);
  emit workFinished();
}

// home_, when set, replaces the home folder in which the profiles are looked for. The default
// profile is marked " (default)" in the list.
void ImportActions::loadFromBrowser() {
  const QString home = home_.isEmpty() ? QDir::homePath() : home_;
  const auto profiles = browserProfiles(home.toStdString());
  if (profiles.empty()) {
    prompter_.message(&window_, QStringLiteral("No Firefox or Chromium profile was found for this user."));
    return;
  }
  QStringList labels;
  for (const auto& p : profiles)
    labels << fromUtf8(p.label()) + (p.isDefault ? QStringLiteral(" (default)") : QString());
  const auto chosen = chooser_->profile(&window_, QStringLiteral("Load from browser"), labels);
  // An index outside the list, which a replacement chooser could return, ends the command.
  if (!chosen || *chosen < 0 || *chosen >= labels.size()) return;
  // The profile is copied, and the work receives it by value.
  const BrowserProfile profile = profiles[static_cast<std::size_t>(*chosen)];
  openProgress(QStringLiteral("Copy..."));
  auto run = runNotedInBackground<BrowserImport>(
      this, [profile](const Work& work) { return readBrowserImport(profile, work); },
      [this](const QString& what, int count) {
        if (progress_) progress_->showProgress(what, count);
      },
      [this](BrowserImport import) {
        sectionWorkEnded([&import](Catalogue& c) { return addBrowserImport(c, import); });
      });
  stopRunning_ = [run]() mutable { run.requestStop(); };
  waitRunning_ = [run]() mutable { run.stopAndWait(); };
}

}  // namespace mevro::gui
