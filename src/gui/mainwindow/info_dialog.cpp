// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/info_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mevro::gui {

// Builds the two Section lists side by side over the label, then OK and Cancel; the label is plain
// text, so a Section name is never read as markup.
InfoDialog::InfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmInfo"));
  auto* layout = new QVBoxLayout(this);

  auto* lists = new QHBoxLayout;
  LstLevt = new QListWidget(this);
  LstLevt->setObjectName(QStringLiteral("LstLevt"));
  LstRight = new QListWidget(this);
  LstRight->setObjectName(QStringLiteral("LstRight"));
  lists->addWidget(LstLevt);
  lists->addWidget(LstRight);
  layout->addLayout(lists);
  LblMInfo = new QLabel(this);
  LblMInfo->setObjectName(QStringLiteral("LblMInfo"));
  LblMInfo->setTextFormat(Qt::PlainText);
  layout->addWidget(LblMInfo);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CmdMOK = new QPushButton(QStringLiteral("OK"), this);
  CmdMOK->setObjectName(QStringLiteral("CmdMOK"));
  CmdMCancel = new QPushButton(QStringLiteral("Cancel"), this);
  CmdMCancel->setObjectName(QStringLiteral("CmdMCancel"));
  buttons->addWidget(CmdMOK);
  buttons->addWidget(CmdMCancel);
  layout->addLayout(buttons);
  resize(520, 320);

  // A click or a keyboard move of the current row in either list refreshes the label and whether
  // OK is enabled.
  connect(LstLevt, &QListWidget::itemClicked, this, &InfoDialog::updateMergerLabel);
  connect(LstRight, &QListWidget::itemClicked, this, &InfoDialog::updateMergerLabel);
  connect(LstLevt, &QListWidget::currentRowChanged, this, &InfoDialog::updateMergerLabel);
  connect(LstRight, &QListWidget::currentRowChanged, this, &InfoDialog::updateMergerLabel);
  // Both positions are read before accept() closes the dialog, and mergeChosen is sent after it
  // has closed.
  connect(CmdMOK, &QPushButton::clicked, this, [this] {
    if (!CmdMOK->isEnabled()) return;
    const int left = leftSelection(), right = rightSelection();
    accept();
    emit mergeChosen(left, right);
  });
  connect(CmdMCancel, &QPushButton::clicked, this, &InfoDialog::reject);
}

void InfoDialog::showMerger(const QString& caption, const QStringList& names, const QString& cancelText) {
  setWindowTitle(caption);
  CmdMCancel->setText(cancelText);
  LstLevt->clear();
  LstRight->clear();
  LstLevt->addItems(names);
  LstRight->addItems(names);
  // Row -1 leaves neither list with a current row, so both selections read 0 and the label update
  // starts with OK disabled.
  LstLevt->setCurrentRow(-1);
  LstRight->setCurrentRow(-1);
  updateMergerLabel();
}

// currentRow() is -1 with no row chosen, so the 1-based position is 0 for none; the third row
// (index 2) gives 3.
int InfoDialog::leftSelection() const { return LstLevt->currentRow() + 1; }
int InfoDialog::rightSelection() const { return LstRight->currentRow() + 1; }

void InfoDialog::updateMergerLabel() {
  const int l = leftSelection(), r = rightSelection();
  const QString left = l > 0 ? LstLevt->item(l - 1)->text() : QString();
  const QString right = r > 0 ? LstRight->item(r - 1)->text() : QString();
  // Choosing "Work" on the left and "Home" on the right reads "Work = Work + Home": the left
  // Section receives the right one.
  LblMInfo->setText(left + QStringLiteral(" = ") + left + QStringLiteral(" + ") + right);
  // OK needs a choice on both sides and two different Sections; the same name on both sides, or a
  // missing choice, disables OK and turns the label red (192, 0, 0), otherwise it takes the
  // dialog's button text colour.
  const bool ok = l > 0 && r > 0 && l != r;
  CmdMOK->setEnabled(ok);
  QPalette p = LblMInfo->palette();
  p.setColor(QPalette::WindowText, ok ? palette().color(QPalette::ButtonText) : QColor(192, 0, 0));
  LblMInfo->setPalette(p);
}

}  // namespace mevro::gui
