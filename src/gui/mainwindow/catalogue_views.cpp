// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/catalogue_views.h"

#include "gui/mainwindow/list_pane.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include "core/editing/catalogue_view.h"
#include "gui/common/app_icon.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/qt_text.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"
#include "gui/mainwindow/subsection_list_model.h"
#include "gui/mainwindow/url_list_model.h"

namespace mevro::gui {

// Wires TV1 and LV1 to their two models, which are parented to this object, and subscribes to the
// session so that every announced change refills the views here. Each model must be set before its
// view's selectionModel() is read, because setModel gives the view a new selection model.
// Otherwise the connections below would attach to the discarded one.
CatalogueViews::CatalogueViews(MainWindow& window, QTabBar& tabs, ListPane& pane)
    : QObject(&window),
      window_(window),
      session_(window.session()),
      tabs_(&tabs),
      pane_(pane),
      subsections_(new SubsectionListModel(this)),
      urls_(new UrlListModel(this)) {
  // TV1 holds one current Subsection at a time. Overwrite mode makes a drop land on an item rather
  // than between items, and the drop callbacks below need that target item.
  pane_.subsectionList()->setModel(subsections_);
  pane_.subsectionList()->setSelectionMode(QAbstractItemView::SingleSelection);
  pane_.subsectionList()->setDragEnabled(true);
  pane_.subsectionList()->setAcceptDrops(true);
  pane_.subsectionList()->setDropIndicatorShown(true);
  pane_.subsectionList()->setDragDropMode(QAbstractItemView::DragDrop);
  pane_.subsectionList()->setDragDropOverwriteMode(true);
  pane_.subsectionList()->setDefaultDropAction(Qt::CopyAction);
  // Key presses reach the list itself, while mouse presses reach its viewport, so both are
  // filtered to tell user input apart from changes the code makes.
  pane_.subsectionList()->installEventFilter(this);
  pane_.subsectionList()->viewport()->installEventFilter(this);

  // LV1 uses the same on-item drop setup as TV1. The view sorts nothing itself: header clicks go
  // to sortColumn, which sorts the model and keeps its own direction per column.
  pane_.urlList()->setModel(urls_);
  pane_.urlList()->setDragEnabled(true);
  pane_.urlList()->setAcceptDrops(true);
  pane_.urlList()->setDropIndicatorShown(true);
  pane_.urlList()->setDragDropMode(QAbstractItemView::DragDrop);
  pane_.urlList()->setDragDropOverwriteMode(true);
  pane_.urlList()->setDefaultDropAction(Qt::CopyAction);
  pane_.urlList()->setSortingEnabled(false);
  pane_.urlList()->header()->setSectionsClickable(true);
  pane_.urlList()->header()->setSortIndicatorShown(false);

  // The user made another tab current (the window's own changes block the tab bar's signals).
  connect(tabs_, &QTabBar::currentChanged, this, &CatalogueViews::onTabChanged);
  // The session's signals are the only path by which TV1 and LV1 are refilled after an edit.
  connect(&session_, &CatalogueSession::sectionReplaced, this, &CatalogueViews::refillSubsections);
  connect(&session_, &CatalogueSession::subsectionsChanged, this, &CatalogueViews::showSubsectionsAgain);
  connect(&session_, &CatalogueSession::recordsChanged, this, &CatalogueViews::followRecordsChanged);
  connect(&session_, &CatalogueSession::recordChanged, this, &CatalogueViews::followRecordChanged);
  // Runs each time the window applies a language. It sets the four LV1 column captions and the
  // language the URL model uses.
  connect(&window_, &MainWindow::textsApplied, this, [this] {
    urls_->setHeaders({window_.text(Text::UrlColumn, "Address"), window_.text(Text::DescriptionColumn, "Description"),
                       window_.text(Text::DateColumn), window_.text(Text::PictureColumn)});
    urls_->setLanguage(window_.catalogue().prefs.language);
    // TV1 has no header to carry its caption, so the caption names the list for
    // assistive tools instead.
    pane_.subsectionList()->setAccessibleName(window_.text(Text::Subsections));
  });

  // TV1Klik runs for an item chosen by the user (a mouse button or key went down on TV1).
  auto subsectionChosen = [this](const QModelIndex& index) {
    // Acts only after eventFilter saw user input on TV1, and clears the flag at once. A single
    // press that fires both currentChanged and clicked therefore shows the Subsection once.
    // index.row() is 0-based while showSubsection takes 1-based positions, so row 2 opens position
    // 3.
    if (!userOnSubsections_ || !index.isValid()) return;
    userOnSubsections_ = false;
    showSubsection(index.row() + 1);
  };
  // clicked covers a click on the item that is already current, where currentChanged does not
  // fire. currentChanged covers arrow-key moves.
  connect(pane_.subsectionList(), &QListView::clicked, this, subsectionChosen);
  connect(pane_.subsectionList()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [subsectionChosen](const QModelIndex& current) { subsectionChosen(current); });

  // Keyboard moves in LV1 show the record they land on.
  connect(pane_.urlList()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // A current row without a selection (focus arriving on the list) is no choice.
            if (current.isValid() && pane_.urlList()->selectionModel()->isRowSelected(current.row()))
              showRecord(current);
          });
  connect(pane_.urlList(), &QTreeView::clicked, this, &CatalogueViews::showRecord);
  // Extending or shrinking the selection re-shows the current row. This happens only once a record
  // was shown since the last fill, because fills reset shownRow_ to -1.
  connect(pane_.urlList()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndex current = pane_.urlList()->currentIndex();
    if (current.isValid() && shownRow_ >= 0) showRecord(current);
  });
  connect(pane_.urlList()->header(), &QHeaderView::sectionClicked, this, &CatalogueViews::sortColumn);

  // The models report 0-based rows and items. These callbacks turn drops into session moves.
  urls_->onRecordsDropped = [this](const std::vector<int>& rows, int onto) { dropRecordOnRecord(rows, onto); };
  subsections_->onRecordsDropped = [this](const std::vector<int>& rows, int onto) {
    dropRecordsOnSubsection(rows, onto);
  };
  subsections_->onSubsectionDropped = [this](int from, int onto) { dropSubsectionOnSubsection(from, onto); };
}

CatalogueViews::~CatalogueViews() = default;

// Never consumes an event. It only marks that the user, not the code, acted on TV1.
bool CatalogueViews::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == pane_.subsectionList() && event->type() == QEvent::KeyPress) ||
      (watched == pane_.subsectionList()->viewport() && event->type() == QEvent::MouseButtonPress))
    userOnSubsections_ = true;
  return QObject::eventFilter(watched, event);
}

// Every change is passed on to the window, so the record buttons follow at once.
void CatalogueViews::setRecordChosen(bool chosen) {
  recordChosen_ = chosen;
  window_.updateCommandStates();
}

// Panels 4 and 5 hold the date and the address, as showRecord fills them.
void CatalogueViews::resetRecordDetails() {
  window_.setPanel(4, {});
  window_.setPanel(5, {});
  pane_.recordDetails()->setDescription({});
  showPicture(nullptr);
}

// With no record, the default picture is shown. With a record, a null pixmap is passed on when the
// folder gives no path or the file fails to load.
void CatalogueViews::showPicture(const UrlRecord* record) {
  RecordDetailsWidget* details = pane_.recordDetails();
  if (!record) {
    details->showDefaultPicture();
    return;
  }
  QPixmap picture;
  const auto path = window_.catalogue().folder().picturePath(record->picture);
  if (path && !picture.load(QString::fromStdString(path->string()))) picture = QPixmap();
  details->setRecordPicture(picture);
}

QPixmap CatalogueViews::shownRecordPicture() const { return pane_.recordDetails()->recordPicture(); }

// Resets the shown position and row along with the names. Any record or Subsection shown before
// then counts as unchosen, and the session's state is noted only after the views are reset.
void CatalogueViews::refillSubsections() {
  auto names = subsectionNames(window_.catalogue().section.lines());
  const int count = static_cast<int>(names.size());
  subsections_->setNames(std::move(names));
  subsectionPosition_ = 0;
  shownRow_ = -1;
  urls_->clear();
  setRecordChosen(false);
  window_.setPanel(1, fromUtf8(subsectionPanelText(0, count)));
  window_.setPanel(2, fromUtf8(recordPanelText(0, 0)));
  resetRecordDetails();
  session_.noteState();
}

// LV1 is emptied before the range check. An out-of-range position therefore leaves LV1 empty, with
// nothing chosen, and returns before noting state or emitting recordsRefilled.
void CatalogueViews::showSubsection(int position) {
  setRecordChosen(false);
  shownRow_ = -1;
  urls_->clear();
  const int count = subsections_->rowCount();
  if (position < 1 || position > count) return;
  subsectionPosition_ = position;
  subsections_->setOpenRow(position - 1);
  // The flag is cleared before the current index moves, so the currentChanged handler does not
  // open the Subsection a second time.
  userOnSubsections_ = false;
  pane_.subsectionList()->setCurrentIndex(subsections_->index(position - 1));

  // Rows come in section order, so any sort indicator left from an earlier sort is hidden.
  auto filled = subsectionRows(window_.catalogue().section.lines(),
                               subsections_->names()[static_cast<std::size_t>(position - 1)]);
  const int rows = static_cast<int>(filled.rows.size());
  pane_.urlList()->header()->setSortIndicatorShown(false);
  urls_->setRows(std::move(filled.rows));
  // Panels and details change only when the rows came back complete. For example, position 3 of 5
  // with 12 rows gives subsectionPanelText(3, 5) and recordPanelText(0, 12).
  if (filled.complete) {
    window_.setPanel(1, fromUtf8(subsectionPanelText(position, count)));
    window_.setPanel(2, fromUtf8(recordPanelText(0, rows)));
    resetRecordDetails();
  }
  session_.noteState();
  emit recordsRefilled();
}

// A position of 0 means no Subsection is open, so there is nothing to refill.
void CatalogueViews::refillRecords() {
  if (subsectionPosition_ > 0)
    showSubsection(subsectionPosition_);
  else
    session_.noteState();
}

// The first Subsection with an equal name is opened, so with duplicate names the earliest wins.
void CatalogueViews::refillAndShow(const std::string& subsectionName) {
  refillSubsections();
  const auto& names = subsections_->names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == subsectionName) {
      showSubsection(static_cast<int>(i) + 1);
      return;
    }
  }
}

// Leaves status panels 1 and 2 as they are and does not note the session's state.
void CatalogueViews::clearViews() {
  subsections_->setNames({});
  subsectionPosition_ = 0;
  clearRecords();
}

void CatalogueViews::clearRecords() {
  shownRow_ = -1;
  urls_->clear();
  setRecordChosen(false);
  resetRecordDetails();
}

// Returns an empty string when no Subsection is open or the position is past the current list.
std::string CatalogueViews::currentSubsectionName() const {
  if (subsectionPosition_ < 1 || subsectionPosition_ > subsections_->rowCount()) return {};
  return subsections_->names()[static_cast<std::size_t>(subsectionPosition_ - 1)];
}

int CatalogueViews::subsectionCount() const { return subsections_->rowCount(); }

// Rows past the model's end are ignored. Row index 4 of 10 reads recordPanelText(5, 10). While two
// or more rows are selected, the picture already shown is kept.
void CatalogueViews::showRecord(const QModelIndex& index) {
  if (!index.isValid() || index.row() >= urls_->rowCount()) return;
  shownRow_ = index.row();
  const UrlRecord& record = urls_->row(index.row()).record;
  window_.setPanel(2, fromUtf8(recordPanelText(index.row() + 1, urls_->rowCount())));
  window_.setPanel(5, fromBytes(record.address));
  pane_.recordDetails()->setDescription(fromBytes(record.description));
  window_.setPanel(4, fromBytes(record.date));
  setRecordChosen(true);
  if (pane_.urlList()->selectionModel()->selectedRows().size() < 2) showPicture(&record);
  emit recordShown();
}

// Turns the 1-based selectedRow back into a model row.
std::optional<UrlRecord> CatalogueViews::selectedRecord() const {
  const int row = selectedRow();
  if (row < 1) return std::nullopt;
  return urls_->row(row - 1).record;
}

// Reports 0 until a record was shown since the last fill, even if the view already has a current
// index. After that it follows the view's current index, not shownRow_.
int CatalogueViews::selectedRow() const {
  if (shownRow_ < 0) return 0;
  const QModelIndex current = pane_.urlList()->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

int CatalogueViews::rowCount() const { return urls_->rowCount(); }

// Copies every record of LV1 so that collectSelection can pick the selected 0-based rows out of
// them.
Selection CatalogueViews::selectedRecords() const {
  std::vector<int> rows;
  for (const auto& idx : pane_.urlList()->selectionModel()->selectedRows()) rows.push_back(idx.row());
  std::vector<UrlRecord> records;
  records.reserve(urls_->rows().size());
  for (const auto& r : urls_->rows()) records.push_back(r.record);
  return collectSelection(records, std::move(rows));
}

// row is 0-based, like shownRow_. The details below the list change only if this row is the one
// they describe.
void CatalogueViews::updateRow(int row, const UrlRecord& record) {
  urls_->updateRow(row, record);
  // The details below the list follow the row they describe.
  if (row != shownRow_) return;
  window_.setPanel(4, fromBytes(record.date));
  window_.setPanel(5, fromBytes(record.address));
  pane_.recordDetails()->setDescription(fromBytes(record.description));
  if (pane_.urlList()->selectionModel()->selectedRows().size() < 2) showPicture(&record);
}

// The check matches the four-entry sortDirection_. A direction of 0 or 1 becomes -1 and -1 becomes
// 1, so the first click on a column sorts descending and the second ascending.
void CatalogueViews::sortColumn(int column) {
  if (column < 0 || column > 3) return;
  int& direction = sortDirection_[column];
  direction = direction == -1 ? 1 : -1;
  const Qt::SortOrder order = direction == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
  urls_->sort(column, order);
  auto* header = pane_.urlList()->header();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, order);
  // After sorting, shownRow_ takes the row the view's current index now has, so the details keep
  // matching selectedRow.
  if (shownRow_ >= 0) {
    const QModelIndex current = pane_.urlList()->currentIndex();
    if (current.isValid()) shownRow_ = current.row();
  }
}

// Tab indexes are 0-based and Sections 1-based. Index -1, or the tab of the Section already
// current, loads nothing.
void CatalogueViews::onTabChanged(int index) {
  if (index < 0 || index + 1 == window_.catalogue().currentSection) return;
  selectSection(index + 1);
}

// The current Section is saved before currentSection changes. The tab bar is moved with its
// signals blocked, so onTabChanged does not start a second selectSection.
void CatalogueViews::selectSection(int tab, bool reportReadError) {
  Catalogue& catalogue = window_.catalogue();
  if (tab < 1 || tab > catalogue.sectionCount()) return;
  setRecordChosen(false);
  // A Section whose changes cannot be written stays current, so its lines are never lost
  // or written under another Section's number.
  if (!window_.report(session_.saveSection())) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(catalogue.currentSection - 1);
    return;
  }
  catalogue.currentSection = tab;
  {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(tab - 1);
  }
  window_.updateCommandStates();
  {
    // Blocking the box's signals keeps setting its state from acting as a user toggle.
    QSignalBlocker block(pane_.protectionBox());
    pane_.protectionBox()->setChecked(catalogue.isSecret(tab));
    pane_.protectionBox()->setText(catalogue.isSecret(tab) ? window_.text(Text::Secret)
                                                           : window_.text(Text::NonSecret));
  }
  // A protected Section has its records emptied but still counts as selected: sectionSelected is
  // emitted either way.
  if (protection_ && protection_(tab)) {
    clearRecords();
  } else {
    pane_.passwordFrame()->hide();
    session_.loadSection(tab, [this, reportReadError](const Outcome& loaded) {
      if (reportReadError) window_.report(loaded);
    });
  }
  showPicture(nullptr);
  emit sectionSelected(tab);
}

// Records can only be dragged out of an open Subsection, whose name is the move's source. onto
// indexes TV1's names from 0.
void CatalogueViews::dropRecordsOnSubsection(const std::vector<int>& rows, int onto) {
  if (onto < 0 || onto >= subsections_->rowCount() || subsectionPosition_ < 1) return;
  std::vector<UrlRecord> records;
  for (const auto& r : urls_->rows()) records.push_back(r.record);
  const Selection selection = collectSelection(records, rows);
  if (selection.empty()) return;
  window_.report(session_.moveRecordsToSubsection(
      currentSubsectionName(), subsections_->names()[static_cast<std::size_t>(onto)], selection.lines));
}

// A Subsection dropped on itself does nothing. A locked Section reports the failure in the
// catalogue's language.
void CatalogueViews::dropSubsectionOnSubsection(int from, int onto) {
  if (from == onto) return;
  Catalogue& catalogue = window_.catalogue();
  if (catalogue.section.locked()) {
    window_.report(Outcome::failure(lockedMessage(catalogue.prefs.language)));
    return;
  }
  session_.moveSubsection(from, onto);
}

// Only a single dragged record moves, and both rows must exist in LV1. When the two rows carry the
// same line value, nothing moves.
void CatalogueViews::dropRecordOnRecord(const std::vector<int>& rows, int onto) {
  if (rows.size() != 1 || onto < 0 || onto >= urls_->rowCount() || rows.front() >= urls_->rowCount()) return;
  const RecordRow& dragged = urls_->row(rows.front());
  const RecordRow& target = urls_->row(onto);
  if (dragged.line == target.line) return;
  Catalogue& catalogue = window_.catalogue();
  if (catalogue.section.locked()) {
    window_.report(Outcome::failure(lockedMessage(catalogue.prefs.language)));
    return;
  }
  session_.moveRecordWithin(dragged.line, composeRecord(dragged.record), target.line, composeRecord(target.record));
}

// A name, when given, wins over a position.
void CatalogueViews::showSubsectionsAgain(const SubsectionShown& shown) {
  if (shown.name) {
    refillAndShow(*shown.name);
    return;
  }
  refillSubsections();
  if (shown.position > 0) showSubsection(shown.position);
}

// Changes in other Sections leave the shown records alone.
void CatalogueViews::followRecordsChanged(int section) {
  if (section == window_.catalogue().currentSection) refillRecords();
}

void CatalogueViews::followRecordChanged(int section, const std::string& subsection, const std::string& oldLine,
                                         const UrlRecord& record, int row) {
  // The edited row shows its new values where it stands; a list that no longer holds it
  // is filled again.
  const int r = row - 1;
  // The row is updated in place only if the session's 1-based row still shows the old line text in
  // the same Section and Subsection. Otherwise LV1 is refilled.
  if (section == window_.catalogue().currentSection && currentSubsectionName() == subsection && r >= 0 &&
      r < urls_->rowCount() && composeRecord(urls_->row(r).record) == oldLine)
    updateRow(r, record);
  else
    refillRecords();
  // The record buttons follow the selection: the edited row, updated in place, stays
  // selected; a refilled list has no row selected.
  setRecordChosen(selectedRow() > 0);
}

}  // namespace mevro::gui
