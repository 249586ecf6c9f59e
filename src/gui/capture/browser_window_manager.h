// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmIEManager: lists the open windows of the browser in force (their titles carry its
// title marker) and closes the chosen one politely. It closes itself when the list is
// empty, at opening as after the last close.
#include <QDialog>

#include "core/capture/window_system.h"
#include "core/storage/browser_definition.h"
#include "core/storage/language.h"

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

 private:
  void fill();
  void closeChosen();
  void refresh();

  WindowSystem& windows_;
  BrowserDefinition browser_;
  QTreeWidget* LV1;
  QPushButton* CmdDel;
  QPushButton* CmdRefresh;
  QPushButton* CmdExit;
  bool quiet_ = false;  // a row is removed: the selection it leaves chooses nothing
};

}  // namespace mevro::gui
