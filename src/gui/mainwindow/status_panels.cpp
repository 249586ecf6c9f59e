// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/status_panels.h"

#include <QLabel>
#include <QStatusBar>

namespace mevro::gui {

// Panels are added left to right. Panel 3 (i == 2) may shrink to 16 px and the others to 60; only
// panel 5 gets a stretch factor, so it takes the spare width.
StatusPanels::StatusPanels(QStatusBar& bar) : QObject(&bar) {
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(&bar);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
    label->setMinimumWidth(i == 2 ? 16 : 60);
    bar.addWidget(label, i == 4 ? 1 : 0);
    panels_[static_cast<std::size_t>(i)] = label;
  }
  notice_ = new QLabel(&bar);
  notice_->setObjectName(QStringLiteral("StatusNotice"));
  notice_->hide();
  // The notice is a permanent widget at the right end and starts hidden.
  bar.addPermanentWidget(notice_);
}

void StatusPanels::setNotice(const QString& text) {
  notice_->setText(text);
  // Empty text hides the notice, so it takes no room on the bar.
  notice_->setVisible(!text.isEmpty());
}

QString StatusPanels::notice() const { return notice_->text(); }

void StatusPanels::setText(int panel, const QString& text) {
  // Panel numbers are 1-based, and panels_ holds panel n at n - 1.
  if (panel >= 1 && panel <= 5) panels_[static_cast<std::size_t>(panel - 1)]->setText(text);
}

QString StatusPanels::text(int panel) const {
  return panel >= 1 && panel <= 5 ? panels_[static_cast<std::size_t>(panel - 1)]->text() : QString();
}

}  // namespace mevro::gui
