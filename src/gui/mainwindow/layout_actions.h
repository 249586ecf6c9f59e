// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's layout: the splitter between the Subsection list and the URL list with its
// limits, the smallest window size, the three tab styles (mnu1ViewTab, mnu1ViewMaxBut,
// mnu1ViewFlatBut; setting 18), "Default size" (mnu1SavePosition) and "Save Position"
// of the URL list's columns (mnu1SavePositionLV; settings 20 to 23), which also keeps
// columns the user dragged to another width at exit.
#include <QObject>

#include "core/config/layout.h"
#include "core/storage/catalogue.h"

namespace mevro::gui {

class ListPane;
class SectionTabBar;
class MainWindow;

class LayoutActions : public QObject {
  Q_OBJECT
 public:
  LayoutActions(MainWindow& window, Catalogue& catalogue, SectionTabBar& tabs, ListPane& pane);

  // Start-up: the tab style of setting 18 with its check mark.
  void applyTabStyleOption();
  void setTabStyle(TabStyle style);
  // mnu1SavePosition: a maximised window returns to normal, takes the default size, the
  // splitter goes to 2000 and the columns (and settings 20 to 23) to their defaults.
  void restoreDefaultLayout();
  // mnu1SavePositionLV: the widths of the four columns into settings 20 to 23.
  void saveColumnWidths();

  // The splitter's position (the left pane's width) in twips.
  int splitterTwips() const;
  void setSplitterTwips(int twips);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void applyMinimumSizes();

  MainWindow& window_;
  SectionTabBar* tabs_;
  ListPane& pane_;
  Catalogue& catalogue_;
  bool columnDrag_ = false;      // a mouse button is down on the column titles
  bool columnsDragged_ = false;  // the user changed a column's width since start-up
};

}  // namespace mevro::gui
