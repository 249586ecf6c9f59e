// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/section_tab_bar.h"

#include <QCursor>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace mevro::gui {

namespace {
// Pixels left free between buttons: added to each size hint and trimmed from each drawn rectangle.
constexpr int kButtonGap = 2;
}  // namespace

// Hover events make the bar repaint as the pointer moves, so the button under it can be drawn
// raised.
SectionTabBar::SectionTabBar(QWidget* parent) : QTabBar(parent) { setAttribute(Qt::WA_Hover); }

void SectionTabBar::setTabStyle(TabStyle style) {
  // Setting the same style again skips the relayout.
  if (style == style_) return;
  style_ = style;
  // The base line under the tabs belongs only to the tab style.
  setDrawBase(style == TabStyle::Tabs);
  // The tab sizes depend on the style: the bar lays its tabs out again as after a change
  // of the desktop's style.
  QEvent changed(QEvent::StyleChange);
  // The event goes straight to changeEvent, which recomputes the tab sizes through tabSizeHint.
  changeEvent(&changed);
  updateGeometry();
  update();
}

QSize SectionTabBar::tabSizeHint(int index) const {
  const QSize tab = QTabBar::tabSizeHint(index);
  // The button styles size each tab as a push button holding its text with mnemonics shown. The
  // gap is added, and the height is never less than the plain tab's.
  if (style_ == TabStyle::Tabs) return tab;
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = tabText(index);
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
  const QSize button = style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
  return {button.width() + kButtonGap, std::max(tab.height(), button.height() + kButtonGap)};
}

void SectionTabBar::paintEvent(QPaintEvent* event) {
  if (style_ == TabStyle::Tabs) {
    QTabBar::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  // The hovered index is -1 when the pointer is outside the bar or not over a tab.
  const int hovered = underMouse() ? tabAt(mapFromGlobal(QCursor::pos())) : -1;
  for (int i = 0; i < count(); ++i) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = tabRect(i).adjusted(0, 0, -kButtonGap, -kButtonGap);
    option.text = tabText(i);
    // initFrom copies the bar's own focus and hover state. These are cleared so that only the
    // current button can show focus and only the hovered one hover.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (!isTabEnabled(i)) option.state &= ~QStyle::State_Enabled;
    if (i == currentIndex()) {
      option.state |= QStyle::State_On | QStyle::State_Sunken;
      if (hasFocus()) option.state |= QStyle::State_HasFocus;
    } else {
      option.state |= QStyle::State_Raised;
    }
    if (i == hovered) option.state |= QStyle::State_MouseOver;
    // Flat buttons show their frame only when pressed in or under the pointer.
    if (style_ == TabStyle::FlatButtons && i != currentIndex() && i != hovered)
      option.features |= QStyleOptionButton::Flat;
    painter.drawControl(QStyle::CE_PushButton, option);
  }
}

}  // namespace mevro::gui
