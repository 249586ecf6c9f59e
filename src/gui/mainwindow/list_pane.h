// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FramSptitter: the body of the main window, a splitter with the Subsection list (TV1),
// the password frame of a locked Section and the protection check box (ChkSecretno) on
// the left, and the URL list (LV1) with the record details below it on the right. It
// owns these controls; the views and the feature controllers get the pane when they are
// made and work on the controls it hands out.
#include <QSplitter>

class QCheckBox;
class QListView;
class QTreeView;

namespace mevro::gui {

class PasswordFrame;
class RecordDetailsWidget;
class RecordListView;

class ListPane : public QSplitter {
  Q_OBJECT
 public:
  explicit ListPane(QWidget* parent = nullptr);

  QListView* subsectionList() const { return subsectionList_; }
  QTreeView* urlList() const;
  PasswordFrame* passwordFrame() const { return passwordFrame_; }
  QCheckBox* protectionBox() const { return protectionBox_; }
  RecordDetailsWidget* recordDetails() const { return recordDetails_; }

 private:
  QListView* subsectionList_;
  PasswordFrame* passwordFrame_;
  QCheckBox* protectionBox_;
  RecordListView* urlList_;
  RecordDetailsWidget* recordDetails_;
};

}  // namespace mevro::gui
