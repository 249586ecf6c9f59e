// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Exchange commands that bring links in: "Load from Favorites...", "Create Links on
// Files" (five fixed types and "Other..."), the two "Find Url in file" commands and "Load
// from browser...". The long part of each (walking a folder, reading a page, reading a
// browser profile) runs off the window's thread behind the progress window; the new
// Section or the new records are added on the window's thread when it ends.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "core/exchange/folder_import.h"
#include "core/storage/catalogue.h"

namespace mevro::gui {

class CatalogueSession;
class CommandTable;
class Prompter;
class ProgressWindow;

// The choices the commands ask for, replaceable so that tests answer them.
class ImportChooser {
 public:
  virtual ~ImportChooser() = default;
  // A folder (the folder browser of "Load from Favorites"); nullopt when cancelled.
  virtual std::optional<QString> folder(QWidget* parent, const QString& title);
  // A file to open; `filter` is a Qt name filter.
  virtual std::optional<QString> file(QWidget* parent, const QString& title, const QString& filter);
  // One of the listed browser profiles: its index, nullopt when cancelled.
  virtual std::optional<int> profile(QWidget* parent, const QString& title, const QStringList& labels);
  // Runs the separator dialog of "Find Url in file (*.*)..." (modal).
  virtual void runDialog(QDialog& dialog);
};

class ImportActions : public QObject {
  Q_OBJECT
 public:
  // Works in `window` (the parent of its dialogs) through the session, sets the handlers
  // of its commands, and asks `currentSubsection` for the Subsection shown (raw bytes).
  ImportActions(QWidget& window, CatalogueSession& session, CommandTable& commands, Prompter& prompter,
                std::function<std::string()> currentSubsection);
  ~ImportActions() override;

  void setChooser(ImportChooser* chooser) { chooser_ = chooser ? chooser : &defaultChooser_; }
  // The progress window of the work running now, if any.
  ProgressWindow* progressWindow() const;
  // The folder whose browser profiles "Load from browser..." lists (the home folder).
  void setProfileHome(QString home) { home_ = std::move(home); }

 public slots:
  void loadFromFavorites();
  void createLinks(const QString& mask);
  void createLinksOther();
  void findUrlInHtmlFile();
  void findUrlInAnyFile();
  void loadFromBrowser();

 signals:
  // Long work ended (its Section added, its records inserted, or cancelled).
  void workFinished();

 private:
  void walk(const QString& folder, const std::string& mask, bool favorites, const QString& caption);
  // Yes to "Data will be load in:" and a chosen file; the file's path.
  std::optional<QString> askHarvestTarget(const QString& filter);
  void insertRecords(const std::vector<std::string>& addresses, const QString& filePath, const std::string& subsection);
  // The end of work that may add a Section: the progress window goes, the session adds
  // the Section, and the result is shown.
  void sectionWorkEnded(const std::function<EditResult(Catalogue&)>& addSection);
  ProgressWindow* openProgress(const QString& caption);
  void closeProgress();
  std::string currentSubsection() const;

  QWidget& window_;
  CatalogueSession& session_;
  Prompter& prompter_;
  std::function<std::string()> currentSubsection_;
  Catalogue& catalogue_;
  ImportChooser defaultChooser_;
  ImportChooser* chooser_ = &defaultChooser_;
  QPointer<ProgressWindow> progress_;
  std::function<void()> stopRunning_;
  std::function<void()> waitRunning_;
  QString home_;
};

}  // namespace mevro::gui
