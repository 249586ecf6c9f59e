// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TV1's model: one item per Subsection header, closed-folder icons and the open folder
// for the shown Subsection. Items can be dragged onto each other, and records of LV1
// dropped on them.
#include <QAbstractListModel>
#include <QIcon>

#include <functional>
#include <string>
#include <vector>

#include "gui/common/link_mime.h"

namespace mevro::gui {

inline constexpr char kSubsectionMime[] = "application/x-mevro-subsection";

class SubsectionListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit SubsectionListModel(QObject* parent = nullptr);

  void setNames(std::vector<std::string> names);
  const std::vector<std::string>& names() const { return names_; }
  // The item (0-based, -1 for none) drawn with the open folder.
  void setOpenRow(int row);
  int openRow() const { return open_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // A Subsection item (0-based) dropped on another, and records (0-based rows of LV1)
  // dropped on an item.
  std::function<void(int from, int onto)> onSubsectionDropped;
  std::function<void(const std::vector<int>& rows, int onto)> onRecordsDropped;
  // A browser's link dropped on an item (0-based).
  std::function<void(const OfferedLink& link, int onto)> onLinkDropped;

 private:
  std::vector<std::string> names_;
  int open_ = -1;
  QIcon closed_;
  QIcon opened_;
};

}  // namespace mevro::gui
