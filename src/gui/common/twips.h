// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sizes of the files (twips: 1440 to the inch) and pixels of the screen a widget is on.
class QWidget;

namespace mevro::gui {

// Pixels for a size in twips on this screen, and back.
int twipsToPixels(double twips, const QWidget* widget);
int pixelsToTwips(int pixels, const QWidget* widget);

}  // namespace mevro::gui
