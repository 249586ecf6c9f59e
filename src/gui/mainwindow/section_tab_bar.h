// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TabS1: the Section tabs in one of three styles — tabs, buttons (the current Section's
// button pressed in) or flat buttons (a frame only where the pointer is or for the
// current Section), each drawn by the desktop's own style.
#include <QTabBar>

#include "core/config/layout.h"

namespace mevro::gui {

class SectionTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit SectionTabBar(QWidget* parent = nullptr);

  void setTabStyle(TabStyle style);
  TabStyle tabStyle() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;

 private:
  TabStyle style_ = TabStyle::Tabs;
};

}  // namespace mevro::gui
