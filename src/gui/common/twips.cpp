// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/twips.h"

#include <QWidget>

#include "core/storage/numbers.h"

namespace mevro::gui {
namespace {

double twipsPerPixel(const QWidget* widget) {
  const double dpi = widget ? widget->logicalDpiX() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

}  // namespace

int twipsToPixels(double twips, const QWidget* widget) {
  // A size from mevro.ini beyond any screen reads as none.
  return toIntOr(twips / twipsPerPixel(widget) + 0.5, 0);
}

int pixelsToTwips(int pixels, const QWidget* widget) { return static_cast<int>(pixels * twipsPerPixel(widget) + 0.5); }

}  // namespace mevro::gui
