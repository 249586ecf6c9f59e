#include "gui/common/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace mevro::gui {

QIcon appIcon() {
  static const QIcon icon = [] {
    QIcon result;
    for (int size : {16, 22, 32, 48, 64}) {
      QPixmap pm(size, size);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      const qreal m = size / 16.0;
      p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), m));
      p.setBrush(QColor(0x4f, 0x9d, 0xe8));
      p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
      p.setPen(QPen(Qt::white, 1.2 * m));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(size * 0.32, m * 1.5, size * 0.36, size - 3 * m));
      p.drawLine(QPointF(m * 1.5, size / 2.0), QPointF(size - m * 1.5, size / 2.0));
      p.end();
      result.addPixmap(pm);
    }
    return result;
  }();
  return icon;
}

}  // namespace mevro::gui
