#pragma once
#include <QIcon>

namespace mevro::gui {
// The program's icon (window and tray), drawn once.
QIcon appIcon();
}  // namespace mevro::gui
