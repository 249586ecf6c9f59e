#include "gui/mainwindow/catalogue_views.h"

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
#include "gui/common/qt_text.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"
#include "gui/mainwindow/subsection_list_model.h"
#include "gui/mainwindow/url_list_model.h"

namespace mevro::gui {

CatalogueViews::CatalogueViews(MainWindow& window)
    : QObject(&window),
      window_(window),
      subsections_(new SubsectionListModel(this)),
      urls_(new UrlListModel(this)) {
  auto& c = window_.controls();

  c.TV1->setModel(subsections_);
  c.TV1->setSelectionMode(QAbstractItemView::SingleSelection);
  c.TV1->setDragEnabled(true);
  c.TV1->setAcceptDrops(true);
  c.TV1->setDropIndicatorShown(true);
  c.TV1->setDragDropMode(QAbstractItemView::DragDrop);
  c.TV1->setDragDropOverwriteMode(true);
  c.TV1->setDefaultDropAction(Qt::CopyAction);
  c.TV1->installEventFilter(this);
  c.TV1->viewport()->installEventFilter(this);

  c.LV1->setModel(urls_);
  c.LV1->setDragEnabled(true);
  c.LV1->setAcceptDrops(true);
  c.LV1->setDropIndicatorShown(true);
  c.LV1->setDragDropMode(QAbstractItemView::DragDrop);
  c.LV1->setDragDropOverwriteMode(true);
  c.LV1->setDefaultDropAction(Qt::CopyAction);
  c.LV1->setSortingEnabled(false);
  c.LV1->header()->setSectionsClickable(true);
  c.LV1->header()->setSortIndicatorShown(false);

  // The user made another tab current (the window's own changes block the tab bar's signals).
  connect(c.TabS1, &QTabBar::currentChanged, this, &CatalogueViews::onTabChanged);
  connect(&window_, &MainWindow::sectionLoaded, this, &CatalogueViews::refillSubsections);
  connect(&window_, &MainWindow::textsApplied, this, [this] {
    urls_->setHeaders({window_.text(Text::UrlColumn, "Address"), window_.text(Text::DescriptionColumn, "Description"), window_.text(Text::DateColumn),
                       window_.text(Text::PictureColumn)});
    // TV1 has no header to carry its caption, so the caption names the list for
    // assistive tools instead.
    window_.controls().TV1->setAccessibleName(window_.text(Text::Subsections));
  });

  // TV1Klik runs for an item chosen by the user (a mouse button or key went down on TV1).
  auto subsectionChosen = [this](const QModelIndex& index) {
    if (!userOnSubsections_ || !index.isValid()) return;
    userOnSubsections_ = false;
    showSubsection(index.row() + 1);
  };
  connect(c.TV1, &QListView::clicked, this, subsectionChosen);
  connect(c.TV1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [subsectionChosen](const QModelIndex& current) { subsectionChosen(current); });

  connect(c.LV1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // A current row without a selection (focus arriving on the list) is no choice.
            if (current.isValid() && window_.controls().LV1->selectionModel()->isRowSelected(current.row()))
              showRecord(current);
          });
  connect(c.LV1, &QTreeView::clicked, this, &CatalogueViews::showRecord);
  connect(c.LV1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndex current = window_.controls().LV1->currentIndex();
    if (current.isValid() && shownRow_ >= 0) showRecord(current);
  });
  connect(c.LV1->header(), &QHeaderView::sectionClicked, this, &CatalogueViews::sortColumn);

  urls_->onRecordsDropped = [this](const std::vector<int>& rows, int onto) { dropRecordOnRecord(rows, onto); };
  subsections_->onRecordsDropped = [this](const std::vector<int>& rows, int onto) {
    dropRecordsOnSubsection(rows, onto);
  };
  subsections_->onSubsectionDropped = [this](int from, int onto) { dropSubsectionOnSubsection(from, onto); };
}

CatalogueViews::~CatalogueViews() = default;

bool CatalogueViews::eventFilter(QObject* watched, QEvent* event) {
  auto& c = window_.controls();
  if ((watched == c.TV1 && event->type() == QEvent::KeyPress) ||
      (watched == c.TV1->viewport() && event->type() == QEvent::MouseButtonPress))
    userOnSubsections_ = true;
  return QObject::eventFilter(watched, event);
}

void CatalogueViews::setRecordChosen(bool chosen) {
  recordChosen_ = chosen;
  window_.updateCommandStates();
}

void CatalogueViews::resetRecordDetails() {
  window_.setPanel(4, {});
  window_.setPanel(5, {});
  window_.controls().recordDetails->setDescription({});
  showPicture(nullptr);
}

void CatalogueViews::showPicture(const UrlRecord* record) {
  RecordDetailsWidget* details = window_.controls().recordDetails;
  if (!record) {
    details->showDefaultPicture();
    return;
  }
  QPixmap picture;
  const auto path = window_.catalogue().folder().picturePath(record->picture);
  if (path && !picture.load(QString::fromStdString(path->string()))) picture = QPixmap();
  details->setRecordPicture(picture);
}

QPixmap CatalogueViews::shownRecordPicture() const { return window_.controls().recordDetails->recordPicture(); }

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
  window_.refreshModifiedMark();
}

void CatalogueViews::showSubsection(int position) {
  auto& c = window_.controls();
  setRecordChosen(false);
  shownRow_ = -1;
  urls_->clear();
  const int count = subsections_->rowCount();
  if (position < 1 || position > count) return;
  subsectionPosition_ = position;
  subsections_->setOpenRow(position - 1);
  userOnSubsections_ = false;
  c.TV1->setCurrentIndex(subsections_->index(position - 1));

  auto filled = subsectionRows(window_.catalogue().section.lines(), subsections_->names()[static_cast<std::size_t>(position - 1)]);
  const int rows = static_cast<int>(filled.rows.size());
  c.LV1->header()->setSortIndicatorShown(false);
  urls_->setRows(std::move(filled.rows));
  if (filled.complete) {
    window_.setPanel(1, fromUtf8(subsectionPanelText(position, count)));
    window_.setPanel(2, fromUtf8(recordPanelText(0, rows)));
    resetRecordDetails();
  }
  window_.refreshModifiedMark();
  emit recordsRefilled();
}

void CatalogueViews::refillRecords() {
  if (subsectionPosition_ > 0) showSubsection(subsectionPosition_);
  else window_.refreshModifiedMark();
}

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

std::string CatalogueViews::currentSubsectionName() const {
  if (subsectionPosition_ < 1 || subsectionPosition_ > subsections_->rowCount()) return {};
  return subsections_->names()[static_cast<std::size_t>(subsectionPosition_ - 1)];
}

int CatalogueViews::subsectionCount() const { return subsections_->rowCount(); }

void CatalogueViews::showRecord(const QModelIndex& index) {
  if (!index.isValid() || index.row() >= urls_->rowCount()) return;
  auto& c = window_.controls();
  shownRow_ = index.row();
  const UrlRecord& record = urls_->row(index.row()).record;
  window_.setPanel(2, fromUtf8(recordPanelText(index.row() + 1, urls_->rowCount())));
  window_.setPanel(5, fromBytes(record.address));
  c.recordDetails->setDescription(fromBytes(record.description));
  window_.setPanel(4, fromBytes(record.date));
  setRecordChosen(true);
  if (c.LV1->selectionModel()->selectedRows().size() < 2) showPicture(&record);
  emit recordShown();
}

std::optional<UrlRecord> CatalogueViews::selectedRecord() const {
  const int row = selectedRow();
  if (row < 1) return std::nullopt;
  return urls_->row(row - 1).record;
}

int CatalogueViews::selectedRow() const {
  if (shownRow_ < 0) return 0;
  const QModelIndex current = window_.controls().LV1->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

int CatalogueViews::rowCount() const { return urls_->rowCount(); }

Selection CatalogueViews::selectedRecords() const {
  std::vector<int> rows;
  for (const auto& idx : window_.controls().LV1->selectionModel()->selectedRows()) rows.push_back(idx.row());
  std::vector<UrlRecord> records;
  records.reserve(urls_->rows().size());
  for (const auto& r : urls_->rows()) records.push_back(r.record);
  return collectSelection(records, std::move(rows));
}

void CatalogueViews::updateRow(int row, const UrlRecord& record) {
  urls_->updateRow(row, record);
  // The details below the list follow the row they describe.
  if (row != shownRow_) return;
  window_.setPanel(4, fromBytes(record.date));
  window_.setPanel(5, fromBytes(record.address));
  window_.controls().recordDetails->setDescription(fromBytes(record.description));
  if (window_.controls().LV1->selectionModel()->selectedRows().size() < 2) showPicture(&record);
}

void CatalogueViews::sortColumn(int column) {
  if (column < 0 || column > 3) return;
  int& direction = sortDirection_[column];
  direction = direction == -1 ? 1 : -1;
  const Qt::SortOrder order = direction == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
  urls_->sort(column, order);
  auto* header = window_.controls().LV1->header();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, order);
  if (shownRow_ >= 0) {
    const QModelIndex current = window_.controls().LV1->currentIndex();
    if (current.isValid()) shownRow_ = current.row();
  }
}

void CatalogueViews::onTabChanged(int index) {
  if (index < 0 || index + 1 == window_.catalogue().currentSection) return;
  selectSection(index + 1);
}

void CatalogueViews::selectSection(int tab) {
  auto& c = window_.controls();
  Catalogue& catalogue = window_.catalogue();
  if (tab < 1 || tab > catalogue.sectionCount()) return;
  setRecordChosen(false);
  // A Section whose changes cannot be written stays current, so its lines are never lost
  // or written under another Section's number.
  if (!window_.report(catalogue.saveSection(catalogue.currentSection))) {
    window_.refreshModifiedMark();
    QSignalBlocker block(c.TabS1);
    c.TabS1->setCurrentIndex(catalogue.currentSection - 1);
    return;
  }
  window_.refreshModifiedMark();
  catalogue.currentSection = tab;
  {
    QSignalBlocker block(c.TabS1);
    c.TabS1->setCurrentIndex(tab - 1);
  }
  window_.updateCommandStates();
  {
    QSignalBlocker block(c.ChkSecretno);
    c.ChkSecretno->setChecked(catalogue.isSecret(tab));
    c.ChkSecretno->setText(catalogue.isSecret(tab) ? window_.text(Text::Secret) : window_.text(Text::NonSecret));
  }
  if (protection_ && protection_(tab)) {
    clearRecords();
  } else {
    c.passwordFrame->hide();
    const Outcome loaded = catalogue.loadSection(tab);
    // An unreadable Section shows empty rather than keeping the previous Section's lines
    // under this Section's number.
    if (!loaded) catalogue.section.replaceFromDisk({});
    window_.report(loaded);
    emit window_.sectionLoaded();
  }
  showPicture(nullptr);
  emit sectionSelected(tab);
}

void CatalogueViews::dropRecordsOnSubsection(const std::vector<int>& rows, int onto) {
  if (onto < 0 || onto >= subsections_->rowCount() || subsectionPosition_ < 1) return;
  std::vector<UrlRecord> records;
  for (const auto& r : urls_->rows()) records.push_back(r.record);
  const Selection selection = collectSelection(records, rows);
  if (selection.empty()) return;
  if (!window_.report(moveRecordsToSubsection(window_.catalogue(), currentSubsectionName(),
                                              subsections_->names()[static_cast<std::size_t>(onto)], selection.lines)))
    return;
  refillRecords();
}

void CatalogueViews::dropSubsectionOnSubsection(int from, int onto) {
  if (from == onto) return;
  Catalogue& catalogue = window_.catalogue();
  if (catalogue.section.locked()) {
    window_.report(Outcome::failure(lockedMessage()));
    return;
  }
  const int position = moveSubsection(catalogue, from, onto);
  if (position < 0) return;
  refillSubsections();
  showSubsection(position + 1);
}

void CatalogueViews::dropRecordOnRecord(const std::vector<int>& rows, int onto) {
  if (rows.size() != 1 || onto < 0 || onto >= urls_->rowCount() || rows.front() >= urls_->rowCount()) return;
  const RecordRow& dragged = urls_->row(rows.front());
  const RecordRow& target = urls_->row(onto);
  if (dragged.line == target.line) return;
  Catalogue& catalogue = window_.catalogue();
  if (catalogue.section.locked()) {
    window_.report(Outcome::failure(lockedMessage()));
    return;
  }
  if (moveRecordWithin(catalogue, dragged.line, composeRecord(dragged.record), target.line,
                       composeRecord(target.record)))
    refillRecords();
}

}  // namespace mevro::gui
