// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/record_list_view.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace mevro::gui {

// This replaces QTreeView's own drag, which would picture the whole rows.
void RecordListView::startDrag(Qt::DropActions supportedActions) {
  QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // Sorting puts the payload in model order and makes front() the topmost dragged row.
  std::sort(rows.begin(), rows.end());
  QMimeData* payload = model()->mimeData(rows);
  // No drag starts when the model gives no mime data.
  if (!payload) return;

  // The first address, shortened, with the count when several rows go.
  const QFontMetrics metrics(font());
  // The first row's display text is shortened in the middle to about 28 average character widths.
  QString label = metrics.elidedText(rows.front().data().toString(), Qt::ElideMiddle, metrics.averageCharWidth() * 28);
  // For example, three rows add "  (3)" to the label.
  if (rows.size() > 1) label += QStringLiteral("  (%1)").arg(rows.size());
  const QIcon icon = rows.front().data(Qt::DecorationRole).value<QIcon>();
  const int iconSize = metrics.height();
  const int pad = metrics.averageCharWidth() / 2 + 2;
  // The width is pad, icon, pad, text, pad; the height is the text height with pad above and
  // below. For example, an average character width of 7 gives pad 5, and a text height of 16 gives
  // a height of 26.
  const QSize size(pad * 3 + iconSize + metrics.horizontalAdvance(label), metrics.height() + pad * 2);
  const qreal ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels with the screen's ratio, so it stays sharp on
  // high-density screens.
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  {
    // The painter lives in its own block so painting ends before the pixmap is handed to the drag.
    QPainter painter(&picture);
    painter.setOpacity(0.85);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    // The half-pixel offset puts the one-pixel border on whole pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    if (!icon.isNull()) icon.paint(&painter, QRect(pad, pad, iconSize, iconSize));
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    painter.drawText(QRect(pad * 2 + iconSize, pad, size.width(), metrics.height()), Qt::AlignVCenter, label);
  }

  auto* drag = new QDrag(this);
  drag->setMimeData(payload);
  drag->setPixmap(picture);
  // Below and right of the pointer: what lies under the pointer stays visible.
  drag->setHotSpot(QPoint(-metrics.averageCharWidth() * 2, -metrics.height()));
  // exec returns only when the drag ends.
  drag->exec(supportedActions, defaultDropAction());
}

}  // namespace mevro::gui
