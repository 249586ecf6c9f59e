// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmCopySubSec: the small modeless dialog in which the user picks the Section that a
// Subsection is copied or moved to. The lines to transfer were collected when it opened;
// OK hands them to the core and shows what it reports.
#include <QDialog>

#include "core/editing/subsection_ops.h"
#include "core/storage/catalogue.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace mevro::gui {

class Prompter;

class CopySubsectionDialog : public QDialog {
  Q_OBJECT
 public:
  // `start` comes from beginSubsectionTransfer and must not carry a refusal. The dialog
  // deletes itself when closed.
  CopySubsectionDialog(Catalogue& catalogue, Prompter& prompter, TransferStart start, QWidget* parent = nullptr);

  const SubsectionTransfer& transfer() const { return transfer_; }
  QComboBox* sectionList() const { return Combo1Section; }
  QPushButton* okButton() const { return CmdOK; }
  QPushButton* cancelButton() const { return CmdCancel; }

 signals:
  // The Subsection was written into another Section; `sourceChanged` when a move took it
  // out of the loaded Section (the Subsection list is to be refilled).
  void transferred(bool sourceChanged);

 private:
  void onOk();

  Catalogue& catalogue_;
  Prompter& prompter_;
  SubsectionTransfer transfer_;
  QComboBox* Combo1Section;
  QGroupBox* Frame1;
  QLabel* LblSubsection;  // names the Subsection
  QPushButton* CmdOK;
  QPushButton* CmdCancel;
};

}  // namespace mevro::gui
