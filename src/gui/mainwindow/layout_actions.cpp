// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/layout_actions.h"

#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

#include "gui/common/twips.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/section_tab_bar.h"

namespace mevro::gui {

// Ties the tab style, default size and Save Position commands to handlers, keeps splitter drags
// within their limits, follows mouse work on the column titles so widths dragged by the user are
// saved at shutdown, and watches the window for screen changes.
LayoutActions::LayoutActions(MainWindow& window, Catalogue& catalogue, SectionTabBar& tabs, ListPane& pane)
    : QObject(&window), window_(window), tabs_(&tabs), pane_(pane), catalogue_(catalogue) {
  CommandTable& t = window_.commands();
  t.setHandler(Command::TabButtons, [this] { setTabStyle(TabStyle::Tabs); });
  t.setHandler(Command::MaxButtons, [this] { setTabStyle(TabStyle::Buttons); });
  t.setHandler(Command::FlatButtons, [this] { setTabStyle(TabStyle::FlatButtons); });
  t.setHandler(Command::DefaultSize, [this] { restoreDefaultLayout(); });
  t.setHandler(Command::SaveListPosition, [this] { saveColumnWidths(); });

  // ListPane is itself the splitter, so the pane's own sizes are the splitter's sizes.
  QSplitter* splitter = (&pane_);
  // A drag keeps 2000 twips from either edge; the layout itself allows 1500.
  connect(splitter, &QSplitter::splitterMoved, this, [this](int pos) {
    // The drop position and the pane's width are measured in twips; when draggedSplitter returns
    // another position, setSplitterTwips puts the splitter there, passing it through
    // layoutSplitter as well.
    const int width = pixelsToTwips(pane_.width(), &window_);
    const int twips = pixelsToTwips(pos, &window_);
    const int kept = draggedSplitter(twips, width);
    if (kept != twips) setSplitterTwips(kept);
  });
  // Columns the user widened or narrowed by dragging keep their widths at exit, as
  // "Save Position" would keep them.
  QHeaderView* header = pane_.urlList()->header();
  header->viewport()->installEventFilter(this);
  // sectionResized also fires when code resizes columns, as restoreDefaultLayout does; columnDrag_
  // limits the flag to resizes made while the mouse is on the titles.
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (columnDrag_) columnsDragged_ = true;
  });
  connect(&window_, &MainWindow::shuttingDown, this, [this] {
    if (columnsDragged_) saveColumnWidths();
  });
  // The limits follow the screen the window is on.
  window_.installEventFilter(this);
  applyMinimumSizes();
}

bool LayoutActions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::ScreenChangeInternal) applyMinimumSizes();
  if (watched == pane_.urlList()->header()->viewport()) {
    // A press on the column titles starts a drag of a column's edge (or a double-click
    // on it, which fits the column to its texts).
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      columnDrag_ = true;
    else if (event->type() == QEvent::MouseButtonRelease)
      columnDrag_ = false;
  }
  // The filter only watches: it hands on to QObject::eventFilter, which lets the header and the
  // window handle each event as usual.
  return QObject::eventFilter(watched, event);
}

void LayoutActions::applyMinimumSizes() {
  window_.setMinimumSize(twipsToPixels(kMinWindowWidth, &window_), twipsToPixels(kMinWindowHeight, &window_));
  QSplitter* splitter = (&pane_);
  const int edge = twipsToPixels(1500, &window_);
  // Every pane of the splitter gets at least 1500 twips of width, the smallest the layout allows.
  for (int i = 0; i < splitter->count(); ++i) splitter->widget(i)->setMinimumWidth(edge);
}

void LayoutActions::applyTabStyleOption() {
  const TabStyle style = tabStyleFromSetting(catalogue_.prefs.options.get(kOptTabStyle));
  tabs_->setTabStyle(style);
  CommandTable& t = window_.commands();
  t.setChecked(Command::TabButtons, style == TabStyle::Tabs);
  t.setChecked(Command::MaxButtons, style == TabStyle::Buttons);
  t.setChecked(Command::FlatButtons, style == TabStyle::FlatButtons);
}

void LayoutActions::setTabStyle(TabStyle style) {
  catalogue_.prefs.options.set(kOptTabStyle, tabStyleSetting(style));
  applyTabStyleOption();
}

int LayoutActions::splitterTwips() const {
  const auto sizes = pane_.sizes();
  // The left pane's width in twips; 0 while the splitter has no sizes.
  return pixelsToTwips(sizes.isEmpty() ? 0 : sizes.front(), &window_);
}

void LayoutActions::setSplitterTwips(int twips) {
  QSplitter* splitter = (&pane_);
  // Before the splitter has been laid out its width is 0, so the window's width stands in; the
  // right pane gets what is left after the handle, at least 1 pixel: a total of 1000 pixels, 300
  // on the left and a 5-pixel handle leave 695.
  const int total = splitter->width() > 0 ? splitter->width() : window_.width();
  const int width = pixelsToTwips(total, &window_);
  const int left = twipsToPixels(layoutSplitter(twips, width), &window_);
  splitter->setSizes({left, std::max(1, total - left - splitter->handleWidth())});
}

void LayoutActions::restoreDefaultLayout() {
  // A maximized or full-screen window is made normal first, so that the resize to the default size
  // takes effect.
  if (window_.isMaximized() || window_.isFullScreen()) window_.showNormal();
  window_.resize(twipsToPixels(kDefaultWindowWidth, &window_), twipsToPixels(kDefaultWindowHeight, &window_));
  // The left pane keeps its width when the window's new size reaches the splitter.
  setSplitterTwips(kDefaultSplitter);
  QHeaderView* header = pane_.urlList()->header();
  // Each of the four columns gets its default width, both in the settings (in twips,
  // kOptColumnWidth1 onward) and in the header (in pixels).
  for (int col = 0; col < 4; ++col) {
    const int twips = kDefaultColumnWidths[static_cast<std::size_t>(col)];
    catalogue_.prefs.options.set(kOptColumnWidth1 + col, std::to_string(twips));
    header->resizeSection(col, twipsToPixels(twips, &window_));
  }
}

// Stores the current pixel widths of the four columns as twips in the same four settings that
// restoreDefaultLayout writes.
void LayoutActions::saveColumnWidths() {
  QHeaderView* header = pane_.urlList()->header();
  for (int col = 0; col < 4; ++col)
    catalogue_.prefs.options.set(kOptColumnWidth1 + col,
                                 std::to_string(pixelsToTwips(header->sectionSize(col), &window_)));
}

}  // namespace mevro::gui
