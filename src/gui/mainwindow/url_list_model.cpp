// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/url_list_model.h"

#include <QApplication>
#include <QCollator>
#include <QMimeData>
#include <QStyle>

#include <algorithm>
#include <numeric>

#include "core/storage/codepage.h"
#include "gui/common/qt_text.h"
#include "gui/mainwindow/link_state_view.h"

namespace mevro::gui {
namespace {

// Columns 0 to 3 map to address, description, date and picture. Any other column falls to picture,
// so sort limits itself to 0..3.
const std::string& field(const UrlRecord& r, int column) {
  switch (column) {
    case 0: return r.address;
    case 1: return r.description;
    case 2: return r.date;
    default: return r.picture;
  }
}

}  // namespace

UrlListModel::UrlListModel(QObject* parent) : QAbstractTableModel(parent) {
  headers_ = {QStringLiteral("Address"), QStringLiteral("Description"), QStringLiteral("Date"),
              QStringLiteral("Picture")};
  // Without a QApplication, the address icon stays null.
  if (qApp) icon_ = QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
}

void UrlListModel::setRows(std::vector<RecordRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Out-of-range rows are ignored. The change covers all five columns, since the link column follows
// the address.
void UrlListModel::updateRow(int r, const UrlRecord& record) {
  if (r < 0 || r >= rowCount()) return;
  rows_[static_cast<std::size_t>(r)].record = record;
  emit dataChanged(index(r, 0), index(r, kLinkColumn));
}

// The pointer is not owned. nullptr leaves the link column empty for every row.
void UrlListModel::setLinkResults(const LinkResults* results) {
  linkResults_ = results;
  linkResultsChanged();
}

void UrlListModel::linkResultsChanged() {
  // Only the link column of every row is refreshed; nothing is emitted with no rows.
  if (!rows_.empty()) emit dataChanged(index(0, kLinkColumn), index(rowCount() - 1, kLinkColumn));
}

const LinkResult* UrlListModel::linkResult(int r) const {
  if (!linkResults_ || r < 0 || r >= rowCount()) return nullptr;
  // Results are found by address, so rows sharing an address show the same result.
  const auto it = linkResults_->find(rows_[static_cast<std::size_t>(r)].record.address);
  return it == linkResults_->end() ? nullptr : &it->second;
}

void UrlListModel::setHeaders(const QStringList& headers) {
  headers_ = headers;
  // Only columns 0 to 3 are announced; the link column's caption comes from the language.
  emit headerDataChanged(Qt::Horizontal, 0, 3);
}

void UrlListModel::setLanguage(const LanguageTable& language) {
  language_ = &language;
  emit headerDataChanged(Qt::Horizontal, kLinkColumn, kLinkColumn);
  if (!rows_.empty()) emit dataChanged(index(0, kLinkColumn), index(rowCount() - 1, kLinkColumn));
}

const LanguageTable& UrlListModel::language() const {
  // A default-constructed table serves until setLanguage is called. The caller keeps ownership of
  // a set table, which must outlive the model.
  static const LanguageTable english;
  return language_ ? *language_ : english;
}

void UrlListModel::sort(int column, Qt::SortOrder order) {
  // Outside 0..3 (the link column included) or with no rows, nothing is reordered.
  if (column < 0 || column > 3 || rows_.empty()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes, such as the selection and the current row, are taken before reordering so
  // they can follow their rows.
  const QModelIndexList before = persistentIndexList();
  // The user's locale orders the texts, case ignored (ё sorts with е, not before а); the
  // keys are computed once per sort.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(rows_.size());
  for (const auto& row : rows_) keys.push_back(collator.sortKey(fromBytes(field(row.record, column))));
  // order_ is a permutation of the old rows. The stable sort keeps equal keys in their previous
  // order. Example: ascending keys b, a, b give order_ = 1, 0, 2.
  std::vector<std::size_t> order_(rows_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  if (order == Qt::AscendingOrder)
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
  else
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return keys[b].compare(keys[a]) < 0; });
  std::vector<RecordRow> sorted;
  sorted.reserve(rows_.size());
  // newPosition maps each old row to its new one. With order_ 1, 0, 2 it holds 1, 0, 2: old row 0
  // moves to 1, and old row 1 moves to 0.
  std::vector<int> newPosition(rows_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) {
    sorted.push_back(std::move(rows_[order_[i]]));
    newPosition[order_[i]] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  QModelIndexList after;
  after.reserve(before.size());
  // Each persistent index keeps its column and moves to its row's new position.
  for (const auto& idx : before) after.push_back(index(newPosition[static_cast<std::size_t>(idx.row())], idx.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int UrlListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UrlListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kLinkColumn + 1; }

QVariant UrlListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // The link column shows nothing for an address that was never checked.
  if (index.column() == kLinkColumn) {
    const LinkResult* result = linkResult(index.row());
    if (!result) return {};
    if (role == Qt::DisplayRole) return linkStateText(language(), *result);
    if (role == Qt::DecorationRole) return linkStateIcon(result->state);
    if (role == Qt::ToolTipRole) return linkResultToolTip(language(), *result);
    return {};
  }
  const auto& r = rows_[static_cast<std::size_t>(index.row())].record;
  if (role == Qt::DisplayRole) return fromBytes(field(r, index.column()));
  // Only the address column carries the link icon.
  if (role == Qt::DecorationRole && index.column() == 0) return icon_;
  return {};
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The link column's caption always comes from the language, ahead of headers_.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == kLinkColumn)
    return fromUtf8(language().text(Text::LinkColumn));
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
    return headers_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags UrlListModel::flags(const QModelIndex& index) const {
  // A link from a browser can land on the empty part of the list too.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList UrlListModel::mimeTypes() const {
  return {QString::fromLatin1(kRecordsMime), QStringLiteral("text/x-moz-url"), QStringLiteral("text/uri-list"),
          QStringLiteral("text/plain")};
}

QMimeData* UrlListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const auto& idx : indexes)
    if (idx.isValid()) rows.push_back(idx.row());
  // A selected row yields one index per column. Sorting and removing duplicates leaves each row
  // once, in ascending order.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QByteArray payload;
  QString text;
  for (int r : rows) {
    // The payload is space-separated row numbers, for example "0 3 ". The text is the addresses,
    // each ending in CRLF.
    payload += QByteArray::number(r) + ' ';
    text += fromBytes(rows_[static_cast<std::size_t>(r)].record.address) + QStringLiteral("\r\n");
  }
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRecordsMime), payload);
  data->setText(text);
  return data;
}

bool UrlListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const {
  if (!data) return false;
  // Records may be dropped only onto a row; a link may land anywhere.
  if (data->hasFormat(QString::fromLatin1(kRecordsMime))) return parent.isValid();
  return offersLink(data);
}

bool UrlListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  if (!data->hasFormat(QString::fromLatin1(kRecordsMime))) {
    if (auto link = linkFromMime(data))
      QMetaObject::invokeMethod(
          this,
          [this, link = *link] {
            if (onLinkDropped) onLinkDropped(link);
          },
          Qt::QueuedConnection);
    // A link drop also returns false, so the view removes nothing.
    return false;
  }
  // The window handles the drop once the view has finished with the drop event, since the
  // move refills this model.
  QMetaObject::invokeMethod(
      this,
      [this, rows = draggedRows(data), onto = parent.row()] {
        // onto is the 0-based row dropped on, read before the queued call runs.
        if (onRecordsDropped) onRecordsDropped(rows, onto);
      },
      Qt::QueuedConnection);
  // Nothing is to be removed by the view.
  return false;
}

std::vector<int> draggedRows(const QMimeData* data) {
  std::vector<int> rows;
  if (!data || !data->hasFormat(QString::fromLatin1(kRecordsMime))) return rows;
  // Empty parts from the trailing space are skipped. A part that is not a number becomes row 0,
  // because toInt's failure is not checked.
  for (const auto& part : data->data(QString::fromLatin1(kRecordsMime)).split(' '))
    if (!part.isEmpty()) rows.push_back(part.toInt());
  return rows;
}

}  // namespace mevro::gui
