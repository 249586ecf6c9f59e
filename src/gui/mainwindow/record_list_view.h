// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LV1's view: a report list whose drag shows a small picture (the record's icon and the
// first address) beside the pointer instead of the whole row, so the Subsection or row
// under the pointer stays in sight while dragging.
#include <QTreeView>

namespace mevro::gui {

class RecordListView : public QTreeView {
  Q_OBJECT
 public:
  using QTreeView::QTreeView;

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
};

}  // namespace mevro::gui
