// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Icons by their freedesktop icon names in the desktop's icon theme, with a bundled set
// behind it so that the program looks the same on a
// desktop without a theme.
#include <QIcon>

namespace mevro::gui {

// The icon of a name: the desktop theme's, else the bundled one, else a null icon.
QIcon themeIcon(const char* name);

}  // namespace mevro::gui
