// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrameEnterPass: the password frame shown in place of a locked Section's Subsection
// list (LblEnterPass, TxtEnterPass, CmdPaswOK). It owns its controls; the protection
// controller sets its texts and hears the password through passwordEntered().
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mevro::gui {

class PasswordFrame : public QFrame {
  Q_OBJECT
 public:
  explicit PasswordFrame(QWidget* parent = nullptr);

  void setPrompt(const QString& text);
  // CmdPaswOK's "tag": "OK" or "Cancel", as the program names the button's state.
  void setButtonTag(const QString& tag);
  QString password() const;
  // The password typed, taken out of the box (which is cleared).
  QString takePassword();
  void clearPassword();
  void focusPassword();

 signals:
  // CmdPaswOK clicked, or Enter in TxtEnterPass.
  void passwordEntered();

 private:
  QLabel* promptLabel_;
  QLineEdit* passwordEdit_;
  QPushButton* okButton_;
};

}  // namespace mevro::gui
