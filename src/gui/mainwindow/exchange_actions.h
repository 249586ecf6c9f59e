// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Exchange menu: Section and Subsection files out and in, the bookmark file, the
// reports, "Load from Mevro..." and the merger of Sections. Long work (loading another
// data folder, merging, importing a bookmark file) runs off the window's thread on a copy
// of the catalogue, behind the progress window (modal to the whole program), whose Cancel
// stops it; the window's catalogue takes over the copy's Sections when the work ends, on
// the window's thread. Meanwhile the window's catalogue is never changed: the commands
// that change the data folder rest and the autosave waits (MainWindow::setLongWorkRunning).
#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/editing/edit_result.h"
#include "core/exchange/report.h"
#include "core/exchange/work.h"
#include "core/secret/keystream.h"
#include "core/storage/catalogue.h"
#include "gui/common/background_work.h"

namespace mevro::gui {

class CommonDialogBackend;
class InfoDialog;
class ProgressWindow;
class CatalogueViews;
class MainWindow;
class ProtectionActions;

class ExchangeActions : public QObject {
  Q_OBJECT
 public:
  ExchangeActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, ProtectionActions& protection);
  ~ExchangeActions() override;

  void saveSection();
  void saveSubsection();
  void loadSection();
  void loadSubsection();
  void saveBookmarks();
  void loadBookmarks();
  void report(ReportKind kind);
  void loadFromMevro();
  void mergeSections();

  // The merger dialog, and the progress window while work runs.
  InfoDialog* infoDialog() const;
  ProgressWindow* progressWindow() const;
  bool busy() const { return busy_; }

  // Tests: other file dialogs, and another way to open a written report.
  void setDialogBackend(CommonDialogBackend* dialogs) { dialogs_ = dialogs; }
  void setFileOpener(std::function<void(const QString&)> open) { openFile_ = std::move(open); }

 signals:
  // Long work has ended and its result was shown.
  void workFinished();

 private:
  std::optional<std::filesystem::path> chooseFile(bool save, const QString& title, const QString& filter,
                                                  const QString& appendSuffix = {});
  void showMessages(const EditResult& result);
  // What long work works on: a copy of the catalogue and of the keystream generator.
  struct Job;
  using LongWork = std::function<EditResult(Catalogue& copy, KeystreamGenerator& generator, const Work& work)>;
  // Runs `work` on its own copy behind the progress window; the result is taken over and
  // shown on the window's thread.
  void runLong(const QString& caption, LongWork work);
  // The end of long work: the window's catalogue (and the generator) take the copy's state.
  void takeOver(std::shared_ptr<Job> job, const EditResult& result, bool interactive);
  // At shutdown: the work is stopped and waited for, and what it did is taken over.
  void finishNow();
  void merge(int left, int right);

  MainWindow& window_;
  CatalogueViews& views_;
  ProtectionActions& protection_;
  Catalogue& catalogue_;
  CommonDialogBackend* dialogs_ = nullptr;
  std::function<void(const QString&)> openFile_;
  QPointer<InfoDialog> info_;
  QPointer<ProgressWindow> progress_;
  BackgroundRun<EditResult> run_;
  std::shared_ptr<Job> job_;
  // The program's one keystream generator (for the other folder's protection flags).
  KeystreamGenerator* generator_ = nullptr;
  bool busy_ = false;
};

}  // namespace mevro::gui
