// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three views of the loaded Section: the Section tabs (TabS1), the Subsection list
// (TV1) and the URL list (LV1), with the description box, the picture box and the status
// panels. They follow the catalogue session: whatever it announces as changed is filled
// again here, so that no other part of the window refills them.
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/editing/record_ops.h"
#include "core/storage/record.h"

class QModelIndex;
class QPixmap;

class QTabBar;

namespace mevro::gui {

class CatalogueSession;
class ListPane;
class MainWindow;
struct SubsectionShown;
class SubsectionListModel;
class UrlListModel;

class CatalogueViews : public QObject {
  Q_OBJECT
 public:
  CatalogueViews(MainWindow& window, QTabBar& tabs, ListPane& pane);
  ~CatalogueViews() override;

  // Refills TV1 from the loaded Section's headers (after a Section load or any change of
  // Subsections). Nothing is shown in LV1 until a Subsection is chosen; status panels
  // 1 and 2 read "0 / n" and "0 : 0".
  void refillSubsections();
  // TV1Klik: selects the Subsection at a 1-based position of TV1 and fills LV1 with its
  // records. Status panel 1 reads "position / count", panel 2 "0 : rows".
  void showSubsection(int position);
  // TV1Klik for the Subsection already selected (after records changed).
  void refillRecords();
  // Refills TV1 and shows the Subsection of the given name again when it still exists
  // (after Subsection operations); otherwise nothing is shown.
  void refillAndShow(const std::string& subsectionName);
  // SelectSection: saves the current Section when modified, makes the tab at a 1-based
  // position current and loads it (unless the protection handler keeps it locked). A read
  // error is shown unless `reportReadError` is false (the caller has shown it).
  void selectSection(int tab, bool reportReadError = true);
  // Empties TV1, LV1 and the record details (a locked Section shows nothing).
  void clearViews();
  // Empties LV1 and the record details only.
  void clearRecords();

  // The selected Subsection: 1-based position in TV1 (0 for none) and its name (raw bytes).
  int currentSubsectionPosition() const { return subsectionPosition_; }
  std::string currentSubsectionName() const;
  int subsectionCount() const;

  // The focused record of LV1 (the row last clicked), or nothing.
  std::optional<UrlRecord> selectedRecord() const;
  // 1-based row of the focused record in LV1 (0 for none), and the row count.
  int selectedRow() const;
  int rowCount() const;
  // CollectSelection: the selected rows of LV1 in row order.
  Selection selectedRecords() const;
  // Updates one row in place (after "Edit"): the row keeps its position in the list, and
  // the description, date, address and picture shown for it follow.
  void updateRow(int row, const UrlRecord& record);

  // The three drag-and-drop moves (0-based rows and items, as the views report them):
  // records onto a Subsection, a Subsection onto another, a record onto a record.
  void dropRecordsOnSubsection(const std::vector<int>& rows, int onto);
  void dropSubsectionOnSubsection(int from, int onto);
  void dropRecordOnRecord(const std::vector<int>& rows, int onto);

  // SortColumn: sorts LV1 by a column (0..3); each column alternates its own direction,
  // descending first.
  void sortColumn(int column);

  // SelectSection consults this before loading a Section: returning true means the
  // Section stays locked (the handler showed the password frame and emptied the views);
  // false loads it. Without a handler every Section loads.
  void setProtectionHandler(std::function<bool(int section)> handler) { protection_ = std::move(handler); }

  // Whether a record was chosen (clicked or moved to) since the list was last filled: the
  // record buttons CmdCopy, CmdCut, CmdEdit and CmdDel wait for it.
  void setRecordChosen(bool chosen);
  bool recordChosen() const { return recordChosen_; }

  // The picture of the chosen record as shown below the list; null when the default
  // picture (or none) is shown.
  QPixmap shownRecordPicture() const;

  SubsectionListModel* subsectionModel() const { return subsections_; }
  UrlListModel* urlModel() const { return urls_; }

 signals:
  // A record of LV1 was clicked and its details shown (ShowRecord).
  void recordShown();
  // LV1 was refilled (no record selected).
  void recordsRefilled();
  // The tab at a 1-based position became current and its Section was loaded.
  void sectionSelected(int tab);

 private:
  void showRecord(const QModelIndex& index);
  void showPicture(const UrlRecord* record);
  void resetRecordDetails();
  void onTabChanged(int index);
  // What the session announced: the Subsections, the records, one record.
  void showSubsectionsAgain(const SubsectionShown& shown);
  void followRecordsChanged(int section);
  void followRecordChanged(int section, const std::string& subsection, const std::string& oldLine,
                           const UrlRecord& record, int row);
  bool eventFilter(QObject* watched, QEvent* event) override;

  MainWindow& window_;
  CatalogueSession& session_;
  QTabBar* tabs_;
  ListPane& pane_;
  SubsectionListModel* subsections_;
  UrlListModel* urls_;
  int subsectionPosition_ = 0;
  int shownRow_ = -1;                    // row of the last ShowRecord since the last fill
  bool userOnSubsections_ = false;       // a mouse button or key went down on TV1
  int sortDirection_[4] = {0, 0, 0, 0};  // 0 none yet, 1 ascending, -1 descending
  std::function<bool(int)> protection_;
  bool recordChosen_ = false;
};

}  // namespace mevro::gui
