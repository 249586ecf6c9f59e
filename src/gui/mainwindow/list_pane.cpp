// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/list_pane.h"

#include <QCheckBox>
#include <QListView>
#include <QVBoxLayout>

#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"
#include "gui/mainwindow/record_list_view.h"

namespace mevro::gui {

ListPane::ListPane(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("FramSptitter"));
  // Neither side can be dragged down to nothing.
  setChildrenCollapsible(false);

  // Left: Subsection list, password frame, protection check box.
  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  subsectionList_ = new QListView(left);
  subsectionList_->setObjectName(QStringLiteral("TV1"));
  subsectionList_->setViewMode(QListView::ListMode);
  subsectionList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The list and the password frame share the left height equally whenever the frame is shown; it
  // starts hidden.
  leftLayout->addWidget(subsectionList_, 1);
  passwordFrame_ = new PasswordFrame(left);
  passwordFrame_->hide();
  leftLayout->addWidget(passwordFrame_, 1);
  protectionBox_ = new QCheckBox(left);
  protectionBox_->setObjectName(QStringLiteral("ChkSecretno"));
  leftLayout->addWidget(protectionBox_);

  // Right: URL list, then description, picture and command box.
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  urlList_ = new RecordListView(right);
  urlList_->setObjectName(QStringLiteral("LV1"));
  urlList_->setRootIsDecorated(false);
  urlList_->setUniformRowHeights(true);
  urlList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  urlList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  urlList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  urlList_->setAllColumnsShowFocus(true);
  rightLayout->addWidget(urlList_, 1);
  recordDetails_ = new RecordDetailsWidget(right);
  rightLayout->addWidget(recordDetails_);

  addWidget(left);
  addWidget(right);
  // When the splitter grows or shrinks, the URL side takes the change and the left side keeps its
  // width.
  setStretchFactor(1, 1);
}

// The RecordListView is handed out as its QTreeView base.
QTreeView* ListPane::urlList() const { return urlList_; }

}  // namespace mevro::gui
