#include "gui/common/twips.h"

#include <QWidget>

namespace mevro::gui {
namespace {

double twipsPerPixel(const QWidget* widget) {
  const double dpi = widget ? widget->logicalDpiX() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

}  // namespace

int twipsToPixels(double twips, const QWidget* widget) {
  return static_cast<int>(twips / twipsPerPixel(widget) + 0.5);
}

int pixelsToTwips(int pixels, const QWidget* widget) {
  return static_cast<int>(pixels * twipsPerPixel(widget) + 0.5);
}

}  // namespace mevro::gui
