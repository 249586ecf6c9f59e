// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LV1's model: the records of the shown Subsection as rows of four columns (address,
// description, date, picture), and a fifth that shows what the last link check found. A model rather than widget items,
// so that a Subsection of 100,000 records fills and sorts quickly.
#include <QAbstractTableModel>
#include <QIcon>

#include <functional>
#include <vector>

#include "core/editing/catalogue_view.h"
#include "core/linkcheck/link_result.h"
#include "core/storage/language.h"

#include "gui/common/link_mime.h"

namespace mevro::gui {

inline constexpr char kRecordsMime[] = "application/x-mevro-records";
inline constexpr int kLinkColumn = 4;

class UrlListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit UrlListModel(QObject* parent = nullptr);

  // Replaces every row (in line order).
  void setRows(std::vector<RecordRow> rows);
  void clear() { setRows({}); }
  const RecordRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  const std::vector<RecordRow>& rows() const { return rows_; }
  void updateRow(int r, const UrlRecord& record);

  // Column captions (address, description, date, picture).
  void setHeaders(const QStringList& headers);
  // The language of the link column (its caption and what it shows); English until set.
  void setLanguage(const LanguageTable& language);

  // The link check results the link column shows, by address (owned by the caller, who
  // calls linkResultsChanged() after changing them; nullptr: none).
  void setLinkResults(const LinkResults* results);
  void linkResultsChanged();
  // What the last check found about a row's address; nullptr when it was never checked.
  const LinkResult* linkResult(int row) const;

  // Orders the rows by the text of a column; only the view is reordered.
  void sort(int column, Qt::SortOrder order) override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Dragging rows carries their addresses as text and their row numbers for the window.
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  // Called when rows (0-based, as dragged) are dropped on a row of this list.
  std::function<void(const std::vector<int>& rows, int ontoRow)> onRecordsDropped;
  // Called when a browser's link is dropped on the list (anywhere).
  std::function<void(const OfferedLink& link)> onLinkDropped;

 private:
  const LanguageTable& language() const;

  std::vector<RecordRow> rows_;
  QStringList headers_;
  QIcon icon_;
  const LinkResults* linkResults_ = nullptr;
  const LanguageTable* language_ = nullptr;
};

// The dragged rows (0-based) carried by a drag from LV1; empty when it is not one.
std::vector<int> draggedRows(const QMimeData* data);

}  // namespace mevro::gui
