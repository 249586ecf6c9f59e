// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours and font of the catalogue view: colour numbers of mevro.ini to QColor and back
// (system colours take the desktop palette's matching colour), the font of settings 14
// to 16, and applying them to widgets (the main window's ColorFon).
#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>
#include <initializer_list>

#include "core/storage/settings.h"

class QWidget;

namespace mevro::gui {

// The colour a number stands for; a system colour is looked up in `palette`.
QColor colourFromNumber(std::int32_t number, const QPalette& palette);
// The number of a plain colour (red in the low byte).
std::int32_t numberFromColour(const QColor& colour);
// The palette colour of a system colour index.
QColor systemColour(int index, const QPalette& palette);

// The font of settings 14 to 16; "MS Sans Serif" (and an empty name) is the desktop's
// default font. Without a stored size the default font's size stays, and so it does for
// "MS Sans Serif" at 8 points, which the Default button stores.
QFont fontFromSettings(const Settings& options, const QFont& desktopDefault);

// The point size a font shows (fonts the desktop sizes in pixels have none of their own).
double pointsOf(const QFont& font);

// Applies settings 12 to 16 to the widgets: background, text colour and font. Entries
// that are empty leave the widget's own values.
void applyAppearance(const Settings& options, std::initializer_list<QWidget*> widgets);

// Sets background and text colours of one widget.
void setWidgetColours(QWidget* widget, const QColor& background, const QColor& text);

}  // namespace mevro::gui
