// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/button_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "gui/mainwindow/command_table.h"

namespace mevro::gui {

namespace {

// One button of the strip. `name` becomes the button's object name and is how bindCommands finds
// the button again.
struct ButtonRow {
  const char* name;
  Command command;
  QStyle::StandardPixmap icon;  // shown until the command gives its own
  bool spaceBefore;
};

// Table order is the order on the strip. spaceBefore puts a 12-pixel gap before CmdAdd and before
// CmdShowFind, which divides the Subsection, record and Find groups. The names are all different,
// so each one finds its own button.
constexpr ButtonRow kButtons[] = {
    {"CmdAddSubSec", Command::NewSubsection, QStyle::SP_FileDialogNewFolder, false},
    {"CmdEditSubSec", Command::RenameSubsection, QStyle::SP_FileDialogDetailedView, false},
    {"CmdDelSubSec", Command::DeleteSubsection, QStyle::SP_DialogDiscardButton, false},
    {"CmdAdd", Command::AddUrl, QStyle::SP_FileIcon, true},
    {"CmdAutoAddUrl", Command::AutoAddUrl, QStyle::SP_BrowserReload, false},
    {"CmdCut", Command::CutUrl, QStyle::SP_ArrowRight, false},
    {"CmdCopy", Command::CopyUrl, QStyle::SP_FileLinkIcon, false},
    {"CmdEdit", Command::EditUrl, QStyle::SP_FileDialogContentsView, false},
    {"CmdDel", Command::DeleteUrl, QStyle::SP_TrashIcon, false},
    {"CmdShowFind", Command::FindPanel, QStyle::SP_FileDialogContentsView, true},
};

}  // namespace

ButtonStrip::ButtonStrip(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (const auto& b : kButtons) {
    if (b.spaceBefore) row->addSpacing(12);
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(b.name));
    // A standard style icon, kept until the bound command supplies its own.
    button->setIcon(style()->standardIcon(b.icon));
    button->setAutoRaise(true);
    row->addWidget(button);
  }
  // The stretch pushes LblBRW to the right end of the row.
  row->addStretch(1);
  browserName_ = new QLabel(this);
  browserName_->setObjectName(QStringLiteral("LblBRW"));
  row->addWidget(browserName_);
}

// Each button is looked up by name among the strip's direct children, so the constructor must
// already have created it.
void ButtonStrip::bindCommands(CommandTable& commands) {
  for (const auto& b : kButtons)
    commands.bindButton(b.command, findChild<QToolButton*>(QString::fromLatin1(b.name), Qt::FindDirectChildrenOnly));
}

void ButtonStrip::setBrowserName(const QString& name) { browserName_->setText(name); }

}  // namespace mevro::gui
