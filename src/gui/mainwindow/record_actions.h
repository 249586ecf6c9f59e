// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record commands of the main window: Add, Edit, Copy and Cut through the record
// dialog, Delete with its two questions, the Delete key, the default action of a double
// click or Enter, and the two pop-up menus of the lists.
#include <QObject>
#include <QPointer>

#include "core/editing/record_dialog_ops.h"

class QPoint;

namespace mevro::gui {

class CatalogueViews;
class ListPane;
class MainWindow;
class UrlRecordDialog;
struct OfferedLink;

class RecordActions : public QObject {
  Q_OBJECT
 public:
  RecordActions(MainWindow& window, CatalogueViews& views, ListPane& pane);

  // Opens the record dialog in a mode (Edit, Copy and Cut need a record chosen in the list).
  UrlRecordDialog* openRecordDialog(RecordMode mode);
  // A link offered by a browser (dropped, or pasted): the record dialog in Add mode with
  // its address and its title as the description, for the Subsection at a 1-based
  // position (0: the one shown). Nothing while the Section is locked.
  UrlRecordDialog* addLink(const OfferedLink& link, int subsection);
  // The Delete command on the selected records.
  void deleteRecords();
  // The default action of option 0 (double click or Enter on a record).
  void runDefaultAction();

  // The record dialog now open, if any.
  UrlRecordDialog* openDialog() const;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showUrlMenu(const QPoint& pos);
  void showSubsectionMenu(const QPoint& pos);

  MainWindow& window_;
  ListPane& pane_;
  CatalogueViews& views_;
  QPointer<UrlRecordDialog> dialog_;
};

}  // namespace mevro::gui
