// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Subsection and Section commands of the main window: the File menu entries for Sections
// (new, rename, delete, move left and right) and the Subsection pop-up menu (new, rename,
// delete, copy and move to another Section), which the Subsection buttons also trigger. The controller
// asks the questions and runs the operation through the catalogue session; it keeps the
// Section tabs in step with the Sections the session announces.
#include <QObject>
#include <QPointer>

#include "core/editing/edit_result.h"
#include "core/editing/subsection_ops.h"
#include "core/storage/catalogue.h"

class QTabBar;

namespace mevro::gui {

class CatalogueSession;
class CatalogueViews;
class CopySubsectionDialog;
class MainWindow;

class SectionActions : public QObject {
  Q_OBJECT
 public:
  SectionActions(MainWindow& window, Catalogue& catalogue, CatalogueViews& views, QTabBar& tabs);

  // The copy/move dialog while it is open.
  CopySubsectionDialog* transferDialog() const;

 public slots:
  void newSection();
  void renameSection();
  void deleteSection();
  void moveSectionLeft();
  void moveSectionRight();

  void newSubsection();
  void renameSubsection();
  void deleteSubsection();
  void copySubsection();
  void moveSubsection();

 private:
  // After the set or order of Sections changed (here or by an import): the tabs, then the
  // current Section shown as a tab change shows it (protection included). A Section that
  // cannot be read is reported unless the caller has reported it already.
  void showSections(bool reportReadError);
  // Shows the messages of a result, one OK box each, then its warnings.
  void showMessages(const EditResult& result);
  // Tabs from the catalogue's captions, the current Section's tab selected.
  void rebuildTabs();
  void closeTargetDialogs();
  void moveSection(bool left);
  void openTransfer(TransferMode mode);

  MainWindow& window_;
  CatalogueSession& session_;
  QTabBar* tabs_;
  Catalogue& catalogue_;
  CatalogueViews& views_;
  QPointer<CopySubsectionDialog> transferDialog_;
};

}  // namespace mevro::gui
