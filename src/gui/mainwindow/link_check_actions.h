// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which links still work, in the window: "Check links" on the selected records, the
// current Subsection, the current Section or every Section that may be read now (a locked
// Section is left out). The check runs off the window's thread behind a progress window
// with counts and Cancel that leaves the main window free to use. Results go to the URL
// list's link column as they come in and, at the end (or on Cancel), into the data
// folder's results file, which the column reads at start-up. From a record: "Open
// archived copy", "Replace with final address" and "Replace with archived address".
#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

#include "core/launch/launcher.h"
#include "core/linkcheck/link_checker.h"
#include "core/storage/catalogue.h"
#include "platform/desktop/desktop_launcher.h"

namespace mevro::gui {

class CatalogueViews;
class ListPane;
class MainWindow;
class ProgressWindow;

class LinkCheckActions : public QObject {
  Q_OBJECT
 public:
  enum class Scope { Selected, Subsection, Section, AllSections };

  LinkCheckActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, ListPane& pane);
  ~LinkCheckActions() override;

  // Starts a check; while one runs, its progress window is brought forward instead.
  void check(Scope scope);
  bool running() const { return static_cast<bool>(run_); }
  ProgressWindow* progressWindow() const;
  // What the link column shows: the results file, with this session's results of
  // addresses that only secret Sections hold (those are never written).
  const LinkResults& results() const { return results_; }

  // Only the records whose link needs attention (not OK and checked) stay in the URL list.
  void setOnlyBadLinks(bool only);
  bool onlyBadLinks() const { return onlyBad_; }

  void openArchivedCopy();
  void replaceWithFinalAddress();
  void replaceWithArchivedAddress();

  // Tests: a launcher that records, and options such as a shorter time limit.
  void setLauncher(Launcher* launcher) { launcher_ = launcher ? launcher : &desktop_; }
  void setOptions(LinkCheckOptions options) { options_ = std::move(options); }

 signals:
  // A check ended (all done or cancelled) and its results were kept.
  void checkFinished();

 private:
  struct Run;

  void updateStates();
  void takeResults();
  void showProgress(int done, int total);
  void finishRun(bool interactive);
  void applyFilter();
  void showLinkColumn();
  // A normal Edit of the focused record with a new address and the current date.
  void replaceAddress(const std::string& addressUtf8);

  MainWindow& window_;
  ListPane& pane_;
  Catalogue& catalogue_;
  CatalogueViews& views_;
  LinkResults results_;
  std::shared_ptr<Run> run_;
  QPointer<ProgressWindow> progress_;
  LinkCheckOptions options_;
  platform::DesktopLauncher desktop_;
  Launcher* launcher_ = &desktop_;
  bool onlyBad_ = false;
  bool filtered_ = false;  // rows may be hidden now
};

}  // namespace mevro::gui
