// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/password_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/qt_text.h"

namespace mevro::gui {

// The prompt, the masked box and the button are created as children of the frame, so Qt deletes
// them with it. The prompt stays empty until setPrompt is called.
PasswordFrame::PasswordFrame(QWidget* parent)
    : QFrame(parent),
      promptLabel_(new QLabel(this)),
      passwordEdit_(new QLineEdit(this)),
      okButton_(new QPushButton(QStringLiteral("OK"), this)) {
  setObjectName(QStringLiteral("FrameEnterPass"));
  setFrameShape(QFrame::StyledPanel);
  promptLabel_->setObjectName(QStringLiteral("LblEnterPass"));
  passwordEdit_->setObjectName(QStringLiteral("TxtEnterPass"));
  passwordEdit_->setEchoMode(QLineEdit::Password);
  okButton_->setObjectName(QStringLiteral("CmdPaswOK"));
  // The button carries a "tag" property from the start, before the protection controller sets its
  // real state.
  setButtonTag(QStringLiteral("OK"));
  auto* layout = new QVBoxLayout(this);
  // Equal stretches above and below keep the three controls centred in the frame's height.
  layout->addStretch(1);
  layout->addWidget(promptLabel_);
  layout->addWidget(passwordEdit_);
  layout->addWidget(okButton_);
  layout->addStretch(1);
  // Both the button and Enter emit the same signal, which carries no text. The receiver reads the
  // box itself through password() or takePassword().
  connect(okButton_, &QPushButton::clicked, this, &PasswordFrame::passwordEntered);
  connect(passwordEdit_, &QLineEdit::returnPressed, this, &PasswordFrame::passwordEntered);
}

void PasswordFrame::setPrompt(const QString& text) { promptLabel_->setText(text); }

void PasswordFrame::setButtonTag(const QString& tag) { okButton_->setProperty("tag", tag); }

QString PasswordFrame::password() const { return passwordEdit_->text(); }

QString PasswordFrame::takePassword() { return takeFieldText(*passwordEdit_); }

void PasswordFrame::clearPassword() { passwordEdit_->clear(); }

void PasswordFrame::focusPassword() { passwordEdit_->setFocus(); }

}  // namespace mevro::gui
