// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmAddCommand: adds a command to the list or edits one (program, two parameters, full
// address or only the server name).
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mevro {
class Catalogue;
}

namespace mevro::gui {

class CommonDialogBackend;
class ConfigDialog;

class AddCommandDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Add, Edit };
  // `k` is the command edited (Edit mode).
  AddCommandDialog(Catalogue& catalogue, ConfigDialog& config, Mode mode, int k,
                   CommonDialogBackend* dialogs = nullptr);

  QGroupBox* FrameAddProgramm = nullptr;
  QLabel* LblProg = nullptr;
  QLineEdit* TxtProg = nullptr;
  QPushButton* CmdAddProg = nullptr;
  QLabel* LblPar1 = nullptr;
  QLineEdit* TxtPar1 = nullptr;
  QLabel* LblPar2 = nullptr;
  QLineEdit* TxtPar2 = nullptr;
  QRadioButton* OptU1 = nullptr;
  QRadioButton* OptU2 = nullptr;
  QLabel* LblPrUrl = nullptr;
  QPushButton* CmdOK = nullptr;
  QPushButton* CmdCancel = nullptr;

  Mode mode() const { return mode_; }
  void setCaptions();
  // CmdOK: checks the fields, stores the entry and closes; a refused entry keeps the
  // dialog open with a message.
  void confirm();

 private:
  void chooseProgram();

  Catalogue& catalogue_;
  ConfigDialog& config_;
  Mode mode_;
  int k_;
  CommonDialogBackend* dialogs_;
};

}  // namespace mevro::gui
