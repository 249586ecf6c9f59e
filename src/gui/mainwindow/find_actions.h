// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Find panel at work in the main window: one match per press of Find shown in the
// Subsection list and the URL list, the walk over the tabs for "In all" run one Section
// per turn of the event loop (busy cursor, Escape stops it; only a Section whose file
// holds a match is shown), duplicate removal in the current Subsection, and showing or
// hiding the panel (mnu1ViewFindsPanel, CmdShowFind).
#include <QObject>

#include "core/exchange/find_session.h"
#include "core/storage/catalogue.h"

namespace mevro::gui {

class CatalogueViews;
class FindPanelWidget;
class ListPane;
class MainWindow;

class FindActions : public QObject, private FindHost {
  Q_OBJECT
 public:
  FindActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, FindPanelWidget& panel, ListPane& pane);
  ~FindActions() override;

  // One press of Find; the walk over further Sections goes on from the event loop.
  void find();
  // F3: shows the panel when hidden; presses Find when there is a text to look for, else
  // puts the focus in the text box.
  void findNext();
  // Duplicate removal in the current Subsection (CmdDelDublikat).
  void removeDuplicates();
  // mnu1ViewFindsPanel: shows the panel (focus in the text box) or hides it; setting 19.
  void togglePanel();
  // Ctrl+F: shows the panel, hidden or not, with the focus in the text box; setting 19.
  void showPanel();
  // Start-up: setting 19 = "1" shows the panel.
  void applyPanelOption();

  bool searching() const;

 signals:
  // A press (with every Section it walked) came to its end.
  void searchEnded();

 private:
  // FindHost
  int sectionCount() const override;
  int currentSection() const override;
  const LineList& lines() const override;
  bool locked() const override;
  std::string currentSubsection() const override;
  std::string selectSection(int n) override;
  bool lockedWhenShown(int n) const override;
  std::filesystem::path sectionFile(int n) const override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void setPanelShown(bool show);
  void handle(const FindProgress& progress);
  void resumeWalk();
  void showMatch(const FindMatch& match);
  void endSearch();

  MainWindow& window_;
  ListPane& pane_;
  Catalogue& catalogue_;
  CatalogueViews& views_;
  FindPanelWidget& panel_;
  FindSession session_;
  FindScope scope_ = FindScope::All;
  bool stopRequested_ = false;
};

}  // namespace mevro::gui
