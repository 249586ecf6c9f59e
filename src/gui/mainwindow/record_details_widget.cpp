// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/record_details_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/common/app_icon.h"

namespace mevro::gui {

// All controls are children of this widget. The picture sits at the right beside a column holding
// the description and the command box.
RecordDetailsWidget::RecordDetailsWidget(QWidget* parent)
    : QWidget(parent),
      descriptionEdit_(new QLineEdit(this)),
      commandBox_(new QComboBox(this)),
      pictureLabel_(new QLabel(this)) {
  descriptionEdit_->setObjectName(QStringLiteral("TxtOp"));
  // The description is shown read-only, for display only.
  descriptionEdit_->setReadOnly(true);
  commandBox_->setObjectName(QStringLiteral("ComboVCommand"));
  pictureLabel_->setObjectName(QStringLiteral("ImgLogo"));
  // The label is fixed at 64 by 48, and any picture is stretched to fit it.
  pictureLabel_->setFixedSize(64, 48);
  pictureLabel_->setScaledContents(true);
  pictureLabel_->setFrameShape(QFrame::StyledPanel);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new QVBoxLayout();
  column->addWidget(descriptionEdit_);
  column->addWidget(commandBox_);
  // Stretch 1 gives the column all the width the fixed picture does not use.
  layout->addLayout(column, 1);
  layout->addWidget(pictureLabel_);
  // activated is emitted only for a user's choice, not for setCurrentIndex.
  connect(commandBox_, &QComboBox::activated, this, &RecordDetailsWidget::commandChosen);
}

void RecordDetailsWidget::setDescription(const QString& text) {
  descriptionEdit_->setText(text);
  // The cursor moves to 0 so the start of a long description stays visible.
  descriptionEdit_->setCursorPosition(0);
}

void RecordDetailsWidget::setRecordPicture(const QPixmap& picture) {
  // Clearing first means a null picture leaves the label empty rather than showing the previous
  // one.
  pictureLabel_->clear();
  showsRecordPicture_ = !picture.isNull();
  if (showsRecordPicture_) pictureLabel_->setPixmap(picture);
}

void RecordDetailsWidget::showDefaultPicture() {
  // The program icon is drawn at the label's size. The flag is cleared so recordPicture() returns
  // null.
  pictureLabel_->setPixmap(appIcon().pixmap(pictureLabel_->size()));
  showsRecordPicture_ = false;
}

QPixmap RecordDetailsWidget::recordPicture() const { return showsRecordPicture_ ? pictureLabel_->pixmap() : QPixmap(); }

void RecordDetailsWidget::setCommands(const std::vector<QString>& commands, int current) {
  // The blocker silences currentIndexChanged and the other signals while the box is refilled.
  const QSignalBlocker block(commandBox_);
  commandBox_->clear();
  for (const QString& c : commands) commandBox_->addItem(c);
  // An out-of-range index falls back to the first entry. For example, current 5 with 3 entries
  // selects 0. With no entries the index stays -1, which currentCommand() then returns.
  if (current >= 0 && current < commandBox_->count())
    commandBox_->setCurrentIndex(current);
  else if (commandBox_->count() > 0)
    commandBox_->setCurrentIndex(0);
}

int RecordDetailsWidget::currentCommand() const { return commandBox_->currentIndex(); }

void RecordDetailsWidget::setCommandsEnabled(bool enabled) { commandBox_->setEnabled(enabled); }

void RecordDetailsWidget::setCommandsToolTip(const QString& text) { commandBox_->setToolTip(text); }

std::vector<QWidget*> RecordDetailsWidget::appearanceTargets() const { return {commandBox_, descriptionEdit_}; }

}  // namespace mevro::gui
