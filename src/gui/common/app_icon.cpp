// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/app_icon.h"

// The pictures live in the resources of the static GUI library, which a program has to
// register itself (outside any namespace).
static void registerBuiltInPictures() { Q_INIT_RESOURCE(mevro); }

namespace mevro::gui {

QString appId() { return QStringLiteral(MEVRO_APP_ID); }

QIcon appIcon() {
  static const QIcon bundled = [] {
    registerBuiltInPictures();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
      icon.addFile(QStringLiteral(":/mevro/icons/%1x%1/%2.png").arg(size).arg(appId()), QSize(size, size));
    return icon;
  }();
  return QIcon::fromTheme(appId(), bundled);
}

}  // namespace mevro::gui
