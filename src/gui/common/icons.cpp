// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/icons.h"

#include <QStringList>

// The bundled icons live in the resources of the static GUI library, which a program has
// to register itself (outside any namespace).
static void registerBundledIcons() { Q_INIT_RESOURCE(icon_theme); }

namespace mevro::gui {

QIcon themeIcon(const char* name) {
  static const bool ready = [] {
    registerBundledIcons();
    QStringList paths = QIcon::themeSearchPaths();
    paths.append(QStringLiteral(":/mevro/icon-theme"));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("mevro-fallback"));
    // Without a desktop theme the bundled set is the theme.
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("mevro-fallback"));
    return true;
  }();
  (void)ready;
  return QIcon::fromTheme(QString::fromLatin1(name));
}

}  // namespace mevro::gui
