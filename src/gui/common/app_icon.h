// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>
#include <QString>

namespace mevro::gui {

// The name the desktop knows the program by: its desktop entry is "<id>.desktop" and its
// icon in the icon theme carries the same name.
QString appId();

// The program's icon (window, tray, logo): the icon theme's when the program is installed,
// else the same pictures built into the program.
QIcon appIcon();

}  // namespace mevro::gui
