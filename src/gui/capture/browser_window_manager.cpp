// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/capture/browser_window_manager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/capture/auto_add.h"
#include "core/capture/browser_windows.h"
#include "gui/common/qt_text.h"

namespace mevro::gui {

BrowserWindowManager::BrowserWindowManager(WindowSystem& windows, BrowserDefinition browser,
                                           const LanguageTable& language, QWidget* parent)
    : QDialog(parent), windows_(windows), browser_(std::move(browser)), abilities_(windows.abilities()) {
  setObjectName(QStringLiteral("FrmIEManager"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(fromUtf8(language.text(Text::BrowserWindowsTitle)));
  LblNote = new QLabel(fromUtf8(windowManagerNote(language, abilities_)), this);
  LblNote->setObjectName(QStringLiteral("LblNote"));
  LblNote->setWordWrap(true);
  LblNote->setVisible(!LblNote->text().isEmpty());
  LV1 = new QTreeWidget(this);
  LV1->setObjectName(QStringLiteral("LV1"));
  LV1->setRootIsDecorated(false);
  LV1->setHeaderLabels({fromUtf8(language.text(Text::HandleColumn)), fromUtf8(language.text(Text::TitleColumn))});
  LV1->header()->resizeSection(0, 90);
  CmdDel = new QPushButton(fromUtf8(language.text(Text::CloseWindow)), this);
  CmdDel->setObjectName(QStringLiteral("CmdDel"));
  CmdRefresh = new QPushButton(fromUtf8(language.text(Text::Refresh)), this);
  CmdRefresh->setObjectName(QStringLiteral("CmdRefresh"));
  CmdExit = new QPushButton(fromUtf8(language.text(Text::Exit)), this);
  CmdExit->setObjectName(QStringLiteral("CmdExit"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdDel);
  buttons->addWidget(CmdRefresh);
  buttons->addStretch();
  buttons->addWidget(CmdExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblNote);
  layout->addWidget(LV1);
  layout->addLayout(buttons);
  resize(520, 300);

  // A row chosen with the mouse or with the arrow keys can be closed, where the desktop
  // lets programs close windows.
  connect(LV1, &QTreeWidget::itemClicked, this, [this] { CmdDel->setEnabled(abilities_.closesWindows); });
  connect(LV1, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) CmdDel->setEnabled(abilities_.closesWindows && !LV1->selectedItems().isEmpty());
  });
  connect(CmdDel, &QPushButton::clicked, this, &BrowserWindowManager::closeChosen);
  connect(CmdRefresh, &QPushButton::clicked, this, &BrowserWindowManager::refresh);
  connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
  fill();
}

BrowserWindowManager* BrowserWindowManager::open(WindowSystem& windows, const BrowserDefinition& browser,
                                                 const LanguageTable& language, QWidget* parent) {
  auto* manager = new BrowserWindowManager(windows, browser, language, parent);
  // Where the desktop lists no windows, an empty list is no proof that none is open: the
  // manager stays to say why it shows nothing.
  if (manager->empty() && manager->abilities_.listsWindows) {
    delete manager;
    return nullptr;
  }
  manager->show();
  return manager;
}

bool BrowserWindowManager::empty() const { return LV1->topLevelItemCount() == 0; }

void BrowserWindowManager::fill() {
  const QSignalBlocker quiet(LV1);
  CmdDel->setEnabled(false);
  LV1->clear();
  for (const TopLevelWindow& w : browserWindows(windows_.topLevelWindows(), browser_)) {
    auto* row = new QTreeWidgetItem(LV1, {fromUtf8(handleText(w.handle)), fromBytes(w.title)});
    row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<quint32>(w.handle)));
  }
}

void BrowserWindowManager::refresh() {
  fill();
  if (empty() && abilities_.listsWindows) close();
}

void BrowserWindowManager::closeChosen() {
  CmdDel->setEnabled(false);
  QTreeWidgetItem* row = LV1->currentItem();
  if (!row || !abilities_.closesWindows) return;
  // The row goes whether or not the browser really closes the window (it may ask first).
  windows_.closeWindow(static_cast<WindowHandle>(row->data(0, Qt::UserRole).toUInt()));
  // Nothing is chosen afterwards: the next row is one more choice away.
  quiet_ = true;
  delete row;
  LV1->clearSelection();
  quiet_ = false;
  if (empty()) close();
}

}  // namespace mevro::gui
