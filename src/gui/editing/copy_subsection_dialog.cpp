// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editing/copy_subsection_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"

namespace mevro::gui {

// Only start.transfer is moved out of start, so start.caption and start.targets are still read
// below. The dialog is modeless and deletes itself on close.
CopySubsectionDialog::CopySubsectionDialog(Catalogue& catalogue, Prompter& prompter, TransferStart start,
                                           QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), prompter_(prompter), transfer_(std::move(start.transfer)) {
  setObjectName(QStringLiteral("FrmCopySubSec"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(fromUtf8(start.caption));
  // The tag of the original dialog: "2" for copy, "1" for move.
  setProperty("tag", transfer_.mode == TransferMode::Copy ? QStringLiteral("2") : QStringLiteral("1"));

  Frame1 = new QGroupBox(fromUtf8(catalogue_.prefs.language.text(Text::ChooseSection)), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Combo1Section = new QComboBox(Frame1);
  Combo1Section->setObjectName(QStringLiteral("Combo1Section"));
  int first = -1;
  // Each Section's number is stored as item data, so OK reads the number rather than the row. The
  // first row that is not locked is remembered as the initial choice.
  for (const auto& choice : start.targets) {
    Combo1Section->addItem(fromUtf8(choice.label), choice.number);
    const int row = Combo1Section->count() - 1;
    if (!choice.locked) {
      if (first < 0) first = row;
      continue;
    }
    // A locked Section is shown greyed and cannot be chosen.
    if (auto* model = qobject_cast<QStandardItemModel*>(Combo1Section->model()))
      if (QStandardItem* item = model->item(row)) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  // When no target exists or every one is locked, first stays -1 and nothing is chosen. OK then
  // only closes the dialog.
  Combo1Section->setCurrentIndex(first);
  auto* frameLayout = new QVBoxLayout(Frame1);
  frameLayout->addWidget(Combo1Section);

  CmdOK = new QPushButton(QStringLiteral("OK"), this);
  CmdOK->setObjectName(QStringLiteral("CmdOK"));
  CmdOK->setDefault(true);
  CmdCancel = new QPushButton(fromUtf8(catalogue_.prefs.language.text(Text::Cancel)), this);
  CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCancel);

  // The dialog names the Subsection it copies or moves.
  LblSubsection = new QLabel(
      fromUtf8(catalogue_.prefs.language.text(Text::Subsection)) + QStringLiteral(": ") + fromBytes(transfer_.name),
      this);
  LblSubsection->setObjectName(QStringLiteral("LblSubsection"));
  // The Subsection name is shown as plain text, so markup in it is not interpreted.
  LblSubsection->setTextFormat(Qt::PlainText);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblSubsection);
  layout->addWidget(Frame1);
  layout->addLayout(buttons);

  // Wide enough for its title (and the title bar's buttons) and for the Section names.
  const QFontMetrics metrics(font());
  // For example, with an average character width of 7, a title 200 wide and a label hint of 250,
  // the three limits are 312, 280 and 274, so the minimum width is 312.
  setMinimumWidth(std::max({metrics.horizontalAdvance(windowTitle()) + metrics.averageCharWidth() * 16,
                            metrics.averageCharWidth() * 40, LblSubsection->sizeHint().width() + 24}));

  connect(CmdOK, &QPushButton::clicked, this, &CopySubsectionDialog::onOk);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CopySubsectionDialog::onOk() {
  // Without another Section there is nowhere to write.
  if (Combo1Section->currentIndex() < 0) {
    reject();
    return;
  }
  const int target = Combo1Section->currentData().toInt();
  const TransferOutcome out = completeSubsectionTransfer(catalogue_, transfer_, target);
  // Every message the core reports is shown in order, whatever the outcome.
  for (const auto& text : out.result.messages) prompter_.message(this, fromUtf8(text));
  // transferred is emitted only when the catalogue changed. Its argument is true for a move.
  if (out.result.changed) emit transferred(transfer_.mode == TransferMode::Move);
  // The dialog closes only when the core says so; otherwise it stays open so the user can pick
  // another Section.
  if (out.closeDialog) accept();
}

}  // namespace mevro::gui
