// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LVSecret: the report list of the secret table. Rows are reordered by dragging one onto
// another (the table does the move; the list is then refilled) and the Delete key asks
// to delete the current row.
#include <QTreeWidget>

namespace mevro::gui {

class SecretRowList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit SecretRowList(QWidget* parent = nullptr);

  // Dragging is armed only while the table is open.
  void setDragArmed(bool armed);

 signals:
  void rowDropped(int from, int onto);
  void deletePressed();

 protected:
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace mevro::gui
