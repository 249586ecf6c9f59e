// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's controls and menu entries found by their object names, for widget
// tests: `controlsOf(*h.window).LV1`, `menusOf(*h.window).mnu1Exit`. A name the window
// does not have ends the test program with a message naming it.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QtGlobal>

#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"

namespace mevro::test {

// findChild searches all descendants, not only direct children, for an object of type T with this
// object name. An object with the right name but a different type counts as missing, and qFatal
// ends the program.
template <class T>
T* named(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
  return found;
}

// clang-format off
#define MEVRO_WINDOW_CONTROLS(X)                                                                        \
  X(QTabBar, TabS1)                                                                                      \
  X(QListView, TV1) X(QTreeView, LV1) X(QCheckBox, ChkSecretno) X(QSplitter, FramSptitter)              \
  X(QLabel, LblBRW) X(QToolButton, CmdAdd) X(QToolButton, CmdAutoAddUrl) X(QToolButton, CmdCut)         \
  X(QToolButton, CmdCopy) X(QToolButton, CmdEdit) X(QToolButton, CmdDel) X(QToolButton, CmdAddSubSec)   \
  X(QToolButton, CmdEditSubSec) X(QToolButton, CmdDelSubSec) X(QToolButton, CmdShowFind)                \
  X(QLineEdit, TxtFind) X(QCheckBox, ChkFindUrl) X(QCheckBox, ChkFindDescr) X(QCheckBox, ChkFindDate)  \
  X(QCheckBox, ChkFindPicture) X(QRadioButton, OptFindAll) X(QRadioButton, OptFindSector)               \
  X(QRadioButton, OptFindSubSector) X(QToolButton, CmdDelDublikat)

// The object names of the window's menus, used verbatim. The field names are the same strings, so
// a spelling here must match the window's object name exactly.
#define MEVRO_WINDOW_MENUS(X)                                                                            \
  X(mnu1) X(mnu1Exch) X(mnu1Sav) X(mnu1Load) X(mnu1ExportSec) X(mnu1CreateLink) X(mnu1Config)          \
  X(mnu1View) X(mnu1ViewSection) X(mnuTools) X(mnu1Help) X(mnuLV1) X(mnuTV) X(mnuPopMenu)

// The object names of the window's actions, used verbatim like the menus, nmu1New included.
#define MEVRO_WINDOW_ACTIONS(X)                                                                          \
  X(nmu1New) X(mnu1EditSec) X(mnu1DelSec) X(mnu1LeftSec) X(mnu1RightSec) X(mnu1Hide) X(mnu1Exit)        \
  X(mnu1SavSec) X(mnu1SavSubSec) X(mnu1LoadSec) X(mnu1LoadSubSec) X(mnu1SavBookmarks)                   \
  X(mnu1LoadBookmarks) X(mnu1SaveToHtml) X(mnu1SaveToTxt) X(mnu1FindInFile) X(mnu1FindInFileAll)        \
  X(mnu1Favor) X(mnu1FromMevro) X(mnu1mergerSec) X(mnu1Create_other) X(mnu1Options)                     \
  X(mnu1SavePosition) X(mnu1SavePositionLV) X(mnu1ViewTab) X(mnu1ViewMaxBut) X(mnu1ViewFlatBut)         \
  X(mnu1ViewFindsPanel) X(mnuToolsSecret) X(mnuToolsTask) X(mnu1HelpSpr) X(mnu1About) X(mnuLVOpenUrl)   \
  X(mnuLVOpenUrlNewW) X(mnuLVCommand) X(mnuLVAddUrl) X(mnuLVAutoAddUrl) X(mnuLVCutUrl) X(mnuLVCopyUrl)  \
  X(mnuLVCopyUrlClipboard) X(mnuLVEditUrl) X(mnuLVDeleteUrl) X(mnuTVNew) X(mnuTVEdit) X(mnuTVCutSec)    \
  X(mnuTVCopySec) X(mnuTVSave) X(mnuTVLoad) X(mnuTVDel) X(mnuPopMenuShow) X(mnuPopMenuAddUrl)          \
  X(mnuPopMenuAutoAddUrl) X(mnuPopMenuIEManager) X(mnuPopMenuInfo) X(mnuPopMenuAbout) X(mnuPopMenuExit)
// clang-format on

struct WindowControls {
// Each (type, name) pair in the controls list becomes a null pointer field of that type with that
// name. The same list drives the lookups in controlsOf, so adding a pair adds both the field and
// its check.
#define MEVRO_FIELD(type, name) type* name = nullptr;
  MEVRO_WINDOW_CONTROLS(MEVRO_FIELD)
#undef MEVRO_FIELD
  QSplitter* splitter = nullptr;              // FramSptitter
  // findPanel and FrameFindsPanel are set to the same widget in controlsOf.
  gui::FindPanelWidget* findPanel = nullptr;  // FrameFindsPanel
  gui::FindPanelWidget* FrameFindsPanel = nullptr;
  // These two are found by type, not by object name.
  gui::PasswordFrame* passwordFrame = nullptr;
  gui::RecordDetailsWidget* recordDetails = nullptr;
  // Status bar panels 1..5 (index 0..4).
  QLabel* panels[5] = {};
};

struct WindowMenus {
// Menus get QMenu* fields and actions get QAction* fields, both from the lists above and all
// starting null.
#define MEVRO_FIELD(name) QMenu* name = nullptr;
  MEVRO_WINDOW_MENUS(MEVRO_FIELD)
#undef MEVRO_FIELD
#define MEVRO_FIELD(name) QAction* name = nullptr;
  MEVRO_WINDOW_ACTIONS(MEVRO_FIELD)
#undef MEVRO_FIELD
};

// Every listed control, the find panel and all five status panels must exist, or the program ends.
// A returned struct therefore never holds a null pointer.
inline WindowControls controlsOf(const QWidget& window) {
  WindowControls c;
#define MEVRO_FIND(type, name) c.name = named<type>(window, #name);
  MEVRO_WINDOW_CONTROLS(MEVRO_FIND)
#undef MEVRO_FIND
  c.splitter = c.FramSptitter;
  // This is looked up separately because its type lives in the gui namespace and it is not in the
  // controls list.
  c.findPanel = c.FrameFindsPanel = named<gui::FindPanelWidget>(window, "FrameFindsPanel");
  c.passwordFrame = window.findChild<gui::PasswordFrame*>();
  c.recordDetails = window.findChild<gui::RecordDetailsWidget*>();
  if (!c.passwordFrame || !c.recordDetails) qFatal("the window has no password frame or record details");
  for (int i = 0; i < 5; ++i)
    c.panels[i] = named<QLabel>(window, QStringLiteral("StatusPanel%1").arg(i + 1).toLatin1().constData());
  return c;
}

// Each listed menu is looked up as a QMenu and each listed action as a QAction. Any missing name
// ends the program through named().
inline WindowMenus menusOf(const QWidget& window) {
  WindowMenus m;
#define MEVRO_FIND(name) m.name = named<QMenu>(window, #name);
  MEVRO_WINDOW_MENUS(MEVRO_FIND)
#undef MEVRO_FIND
#define MEVRO_FIND(name) m.name = named<QAction>(window, #name);
  MEVRO_WINDOW_ACTIONS(MEVRO_FIND)
#undef MEVRO_FIND
  return m;
}

#undef MEVRO_WINDOW_CONTROLS
#undef MEVRO_WINDOW_MENUS
#undef MEVRO_WINDOW_ACTIONS

}  // namespace mevro::test

// Found by argument lookup on the window in any test file.
namespace mevro::gui {
using test::controlsOf;
using test::menusOf;
}  // namespace mevro::gui
