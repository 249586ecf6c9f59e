// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/subsection_list_model.h"

#include <QApplication>
#include <QMimeData>
#include <QStyle>

#include "gui/common/qt_text.h"
#include "gui/mainwindow/url_list_model.h"

namespace mevro::gui {

SubsectionListModel::SubsectionListModel(QObject* parent) : QAbstractListModel(parent) {
  // Without a QApplication, no style is available and both icons stay null.
  if (qApp) {
    closed_ = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    opened_ = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
  }
}

void SubsectionListModel::setNames(std::vector<std::string> names) {
  beginResetModel();
  names_ = std::move(names);
  // The open row is cleared on every reset, since it indexed the old names.
  open_ = -1;
  endResetModel();
}

// open_ is stored even when out of range. Only rows that exist get a DecorationRole change, the
// old one and the new one.
void SubsectionListModel::setOpenRow(int row) {
  const int old = open_;
  open_ = row;
  if (old >= 0 && old < rowCount()) emit dataChanged(index(old), index(old), {Qt::DecorationRole});
  if (row >= 0 && row < rowCount()) emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

int SubsectionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant SubsectionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return fromBytes(names_[static_cast<std::size_t>(index.row())]);
  // Only the open row shows the open folder; -1 leaves every item closed.
  if (role == Qt::DecorationRole) return index.row() == open_ ? opened_ : closed_;
  return {};
}

Qt::ItemFlags SubsectionListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Invalid indexes get no flags, and canDropMimeData also demands a valid parent, so nothing
  // drops between or below the items.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList SubsectionListModel::mimeTypes() const {
  return {QString::fromLatin1(kSubsectionMime), QString::fromLatin1(kRecordsMime), QStringLiteral("text/x-moz-url"),
          QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

// Only the first index is carried: its 0-based row as decimal text under the Subsection type, and
// its name as plain text.
QMimeData* SubsectionListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty() || !indexes.front().isValid()) return nullptr;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kSubsectionMime), QByteArray::number(indexes.front().row()));
  data->setText(indexes.front().data().toString());
  return data;
}

bool SubsectionListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                          const QModelIndex& parent) const {
  // A drop is taken only onto an item, and only when it carries a Subsection, LV1 records or a
  // link.
  return parent.isValid() && data &&
         (data->hasFormat(QString::fromLatin1(kSubsectionMime)) || data->hasFormat(QString::fromLatin1(kRecordsMime)) ||
          offersLink(data));
}

bool SubsectionListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  // When both own types are present, the Subsection branch wins over the records branch.
  if (!data->hasFormat(QString::fromLatin1(kSubsectionMime)) && !data->hasFormat(QString::fromLatin1(kRecordsMime))) {
    // A link from a browser, for the Subsection it landed on.
    if (auto link = linkFromMime(data))
      QMetaObject::invokeMethod(
          this,
          [this, link = *link, onto = parent.row()] {
            if (onLinkDropped) onLinkDropped(link, onto);
          },
          Qt::QueuedConnection);
  } else if (data->hasFormat(QString::fromLatin1(kSubsectionMime))) {
    bool ok = false;
    const int from = data->data(QString::fromLatin1(kSubsectionMime)).toInt(&ok);
    // A payload that does not parse as a number refuses the drop.
    if (!ok) return false;
    // Handled once the view has finished with the drop event, since the move refills this model.
    QMetaObject::invokeMethod(
        this,
        [this, from, onto = parent.row()] {
          if (onSubsectionDropped) onSubsectionDropped(from, onto);
        },
        Qt::QueuedConnection);
  } else {
    // The dragged rows are parsed now, while the mime data still exists, and captured by value.
    QMetaObject::invokeMethod(
        this,
        [this, rows = draggedRows(data), onto = parent.row()] {
          if (onRecordsDropped) onRecordsDropped(rows, onto);
        },
        Qt::QueuedConnection);
  }
  // The view removes nothing.
  return false;
}

}  // namespace mevro::gui
