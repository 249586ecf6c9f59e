// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/config/appearance.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>

#include "core/config/colour.h"
#include "core/storage/codepage.h"
#include "gui/common/qt_text.h"

namespace mevro::gui {

// Maps a system colour index to the nearest role of the given palette. An index outside the enum
// falls through to the Button colour.
QColor systemColour(int index, const QPalette& p) {
  using S = SystemColour;
  // For example, Window (a window's background) maps to Base, the background of text entries, and
  // WindowText maps to Text.
  switch (static_cast<S>(index)) {
    case S::ScrollBar: return p.color(QPalette::Button);
    case S::Desktop: return p.color(QPalette::Window);
    case S::ActiveCaption: return p.color(QPalette::Highlight);
    // Inactive captions read the Inactive colour group; the other cases use the palette's current
    // group.
    case S::InactiveCaption: return p.color(QPalette::Inactive, QPalette::Highlight);
    case S::Menu: return p.color(QPalette::Window);
    case S::Window: return p.color(QPalette::Base);
    case S::WindowFrame: return p.color(QPalette::Shadow);
    case S::MenuText: return p.color(QPalette::WindowText);
    case S::WindowText: return p.color(QPalette::Text);
    case S::CaptionText: return p.color(QPalette::HighlightedText);
    case S::ActiveBorder: return p.color(QPalette::Window);
    case S::InactiveBorder: return p.color(QPalette::Window);
    case S::AppWorkspace: return p.color(QPalette::Dark);
    case S::Highlight: return p.color(QPalette::Highlight);
    case S::HighlightText: return p.color(QPalette::HighlightedText);
    case S::ButtonFace: return p.color(QPalette::Button);
    case S::ButtonShadow: return p.color(QPalette::Mid);
    case S::GrayText: return p.color(QPalette::Disabled, QPalette::Text);
    case S::ButtonText: return p.color(QPalette::ButtonText);
    case S::InactiveCaptionText: return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case S::ButtonHighlight: return p.color(QPalette::Light);
    case S::DarkShadow3D: return p.color(QPalette::Shadow);
    case S::Light3D: return p.color(QPalette::Midlight);
    case S::InfoText: return p.color(QPalette::ToolTipText);
    case S::InfoBackground: return p.color(QPalette::ToolTipBase);
  }
  // Reached only by an index that matches none of the cases.
  return p.color(QPalette::Button);
}

// A system colour number becomes an index that is looked up in the palette. Any other number is
// split into red, green and blue by rgbOf.
QColor colourFromNumber(std::int32_t number, const QPalette& palette) {
  if (isSystemColour(number)) return systemColour(systemColourIndex(number), palette);
  const Rgb rgb = rgbOf(number);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

std::int32_t numberFromColour(const QColor& colour) {
  // toRgb converts a colour held in another spec (HSV, CMYK) so that the components read are RGB
  // values.
  const QColor c = colour.toRgb();
  return colourNumber({c.red(), c.green(), c.blue()});
}

// Starts from the desktop font and overrides only the parts the settings hold.
QFont fontFromSettings(const Settings& options, const QFont& desktopDefault) {
  QFont font = desktopDefault;
  const std::string& name = options.get(kOptFontName);
  // A blank name or the Windows default name keeps the desktop family.
  if (!isBlank(name) && !isWindowsDefaultFont(name)) font.setFamily(fromBytes(name));
  const double size = options.number(kOptFontSize);
  // Name and size are checked together, so a stored default pair keeps the desktop size while a
  // real size is applied.
  if (size > 0 && !isDesktopDefaultFont(name, size)) font.setPointSizeF(size);
  // Bold and italic change only when a style is stored; otherwise the desktop font's style stays.
  if (!isBlank(options.get(kOptFontStyle))) {
    const FontStyle style = fontStyleOf(options.get(kOptFontStyle));
    font.setBold(style.bold);
    font.setItalic(style.italic);
  }
  return font;
}

// pointSizeF is -1 for a font sized in pixels; QFontInfo then reports the point size it actually
// resolves to.
double pointsOf(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF(); }

namespace {

// Every role set explicitly, so that the widget no longer takes its parent's colours.
void keepDesktopPalette(QWidget* widget) {
  // The application palette for this widget's class, as the desktop would show it.
  const QPalette desktop = QApplication::palette(widget);
  QPalette own;
  // Loops over every colour group and every role, so no role is left to come from the parent.
  for (int g = 0; g < QPalette::NColorGroups; ++g)
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto group = static_cast<QPalette::ColorGroup>(g);
      const auto role = static_cast<QPalette::ColorRole>(r);
      own.setBrush(group, role, desktop.brush(group, role));
    }
  widget->setPalette(own);
}

}  // namespace

// Three background roles and three text roles are set, so entries, windows and buttons all take
// the same two colours.
void setWidgetColours(QWidget* widget, const QColor& background, const QColor& text) {
  QPalette p = widget->palette();
  for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) p.setColor(role, background);
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) p.setColor(role, text);
  widget->setPalette(p);
  // A scroll area paints its content in the viewport, which has a palette of its own.
  if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) {
    view->viewport()->setPalette(p);
    // Column headers and scroll bars keep the desktop's look; only the content changes.
    QWidget* frames[] = {view->horizontalScrollBar(), view->verticalScrollBar(), nullptr};
    // Only tree views have a header; for other scroll areas the third slot stays null and is
    // skipped.
    if (auto* tree = qobject_cast<QTreeView*>(widget)) frames[2] = tree->header();
    for (QWidget* frame : frames)
      if (frame) keepDesktopPalette(frame);
  }
}

// The desktop palette is read once and serves every system colour number; either stored colour may
// be missing.
void applyAppearance(const Settings& options, std::initializer_list<QWidget*> widgets) {
  const QPalette desktop = QApplication::palette();
  const auto back = colourSetting(options.get(kOptBackColor));
  const auto fore = colourSetting(options.get(kOptForeColor));
  const QFont font = fontFromSettings(options, QApplication::font());
  for (QWidget* w : widgets) {
    if (!w) continue;
    // A widget without a stored colour gets its class's default Base and Text colours.
    const QPalette own = QApplication::palette(w);
    setWidgetColours(w, back ? colourFromNumber(*back, desktop) : own.color(QPalette::Base),
                     fore ? colourFromNumber(*fore, desktop) : own.color(QPalette::Text));
    w->setFont(font);
  }
}

}  // namespace mevro::gui
