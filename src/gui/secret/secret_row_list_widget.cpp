// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/secret/secret_row_list_widget.h"

#include <QDropEvent>
#include <QKeyEvent>

namespace mevro::gui {

SecretRowList::SecretRowList(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("LVSecret"));
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  setColumnCount(3);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDropIndicatorShown(true);
  setDragArmed(false);
}

void SecretRowList::setDragArmed(bool armed) {
  setDragEnabled(armed);
  setAcceptDrops(armed);
  viewport()->setAcceptDrops(armed);
}

void SecretRowList::dropEvent(QDropEvent* event) {
  // The table moves the row itself; the list only reports where it was dropped. A drop
  // outside every row does nothing.
  const QModelIndex onto = indexAt(event->position().toPoint());
  const int from = currentIndex().row();
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (event->source() == this && onto.isValid() && from >= 0 && onto.row() != from) emit rowDropped(from, onto.row());
}

void SecretRowList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    emit deletePressed();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

}  // namespace mevro::gui
