// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmIEManager: lists the open windows of the browser in force (their titles carry its
// title marker) and closes the chosen one politely. It closes itself when the list is
// empty, at opening as after the last close. On a desktop that does not let it list or
// close other programs' windows it says so above the list, offers no closing, and stays
// open with what it could find.
#include <QDialog>

#include "core/capture/window_system.h"
#include "core/storage/browser_definition.h"
#include "core/storage/language.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace mevro::gui {

class BrowserWindowManager : public QDialog {
  Q_OBJECT
 public:
  // Fills the list at once. The dialog deletes itself when closed; `windows` must outlive it.
  BrowserWindowManager(WindowSystem& windows, BrowserDefinition browser, const LanguageTable& language,
                       QWidget* parent = nullptr);

  // Opens the manager, or closes it again at once when no browser window is open; the
  // manager, or null when it closed.
  static BrowserWindowManager* open(WindowSystem& windows, const BrowserDefinition& browser,
                                    const LanguageTable& language, QWidget* parent);

  bool empty() const;
  QTreeWidget* list() const { return LV1; }
  QPushButton* closeButton() const { return CmdDel; }
  QPushButton* refreshButton() const { return CmdRefresh; }
  QPushButton* exitButton() const { return CmdExit; }
  // What the desktop does not allow; hidden when it allows everything.
  QLabel* note() const { return LblNote; }

 private:
  void fill();
  void closeChosen();
  void refresh();

  WindowSystem& windows_;
  BrowserDefinition browser_;
  WindowSystemAbilities abilities_;
  QLabel* LblNote;
  QTreeWidget* LV1;
  QPushButton* CmdDel;
  QPushButton* CmdRefresh;
  QPushButton* CmdExit;
  bool quiet_ = false;  // a row is removed: the selection it leaves chooses nothing
};

}  // namespace mevro::gui
