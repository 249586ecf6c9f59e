// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/config/add_command_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/config/command_list.h"
#include "core/config/file_filter.h"
#include "core/launch/command_entry.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/config/common_dialog.h"
#include "gui/config/config_dialog.h"

namespace mevro::gui {

// Builds the widgets, wires them, fills them from command entry k in Edit mode, then sets the
// captions and centres the dialog. The config dialog is its parent.
AddCommandDialog::AddCommandDialog(Catalogue& catalogue, ConfigDialog& config, Mode mode, int k,
                                   CommonDialogBackend* dialogs)
    : QDialog(&config), catalogue_(catalogue), config_(config), mode_(mode), k_(k), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmAddCommand"));
  // Every close, whether by Cancel, by confirm or by the window's own button, deletes the dialog,
  // so each use builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  // Non-modal, so the configuration dialog behind it stays usable while it is open.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  FrameAddProgramm = new QGroupBox(this);
  auto* grid = new QGridLayout(FrameAddProgramm);
  LblProg = new QLabel(FrameAddProgramm);
  TxtProg = new QLineEdit(FrameAddProgramm);
  TxtProg->setObjectName(QStringLiteral("TxtProg"));
  CmdAddProg = new QPushButton(QStringLiteral("..."), FrameAddProgramm);
  LblPar1 = new QLabel(FrameAddProgramm);
  TxtPar1 = new QLineEdit(FrameAddProgramm);
  TxtPar1->setObjectName(QStringLiteral("TxtPar1"));
  LblPar2 = new QLabel(FrameAddProgramm);
  TxtPar2 = new QLineEdit(FrameAddProgramm);
  TxtPar2->setObjectName(QStringLiteral("TxtPar2"));
  OptU1 = new QRadioButton(FrameAddProgramm);
  OptU2 = new QRadioButton(FrameAddProgramm);
  LblPrUrl = new QLabel(FrameAddProgramm);
  // Row 0 holds the program, its path and the browse button; row 1 parameter 1 across two columns;
  // row 2 the two address choices and the MAX/MIN label; row 3 parameter 2 across two columns.
  grid->addWidget(LblProg, 0, 0);
  grid->addWidget(TxtProg, 0, 1);
  grid->addWidget(CmdAddProg, 0, 2);
  grid->addWidget(LblPar1, 1, 0);
  grid->addWidget(TxtPar1, 1, 1, 1, 2);
  grid->addWidget(OptU1, 2, 0);
  grid->addWidget(OptU2, 2, 1);
  grid->addWidget(LblPrUrl, 2, 2);
  grid->addWidget(LblPar2, 3, 0);
  grid->addWidget(TxtPar2, 3, 1, 1, 2);
  layout->addWidget(FrameAddProgramm);
  // Room for a full program path.
  TxtProg->setMinimumWidth(TxtProg->fontMetrics().averageCharWidth() * 48);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CmdOK = new QPushButton(QStringLiteral("OK"), this);
  CmdCancel = new QPushButton(this);
  buttons->addWidget(CmdOK);
  buttons->addWidget(CmdCancel);
  layout->addLayout(buttons);

  // The label follows the user's choice: MAX for the full address, MIN for only the server name.
  // clicked fires only on user action, so each setChecked call below sets the label itself as
  // well.
  connect(OptU1, &QRadioButton::clicked, this, [this] { LblPrUrl->setText(QStringLiteral("MAX")); });
  connect(OptU2, &QRadioButton::clicked, this, [this] { LblPrUrl->setText(QStringLiteral("MIN")); });
  connect(CmdAddProg, &QPushButton::clicked, this, &AddCommandDialog::chooseProgram);
  connect(CmdOK, &QPushButton::clicked, this, &AddCommandDialog::confirm);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::close);

  // The defaults for Add mode, and for an Edit index that names no entry: the full address.
  OptU1->setChecked(true);
  LblPrUrl->setText(QStringLiteral("MAX"));
  if (mode_ == Mode::Edit) {
    const Lines entries = commandEntries(catalogue_.prefs.commands);
    // An index outside the list keeps the Add defaults and leaves the three fields empty.
    if (k_ >= 0 && static_cast<std::size_t>(k_) < entries.size()) {
      // The stored fields are UTF-8, so they go through fromUtf8 rather than fromBytes.
      const CommandFields fields = commandFields(entries[static_cast<std::size_t>(k_)]);
      TxtProg->setText(fromUtf8(fields.program));
      TxtPar1->setText(fromUtf8(fields.parameter1));
      TxtPar2->setText(fromUtf8(fields.parameter2));
      (fields.fullAddress ? OptU1 : OptU2)->setChecked(true);
      LblPrUrl->setText(fields.fullAddress ? QStringLiteral("MAX") : QStringLiteral("MIN"));
    }
  }
  // Captions come before adjustSize so that the size fits the texts of the loaded language.
  setCaptions();
  adjustSize();
  // Centred on the primary screen; without one the dialog keeps its default position.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void AddCommandDialog::setCaptions() {
  // Looks a text up in the loaded language table, which gives UTF-8.
  auto t = [this](Text text) { return fromUtf8(catalogue_.prefs.language.text(text)); };
  setWindowTitle(t(Text::AddCommand));
  FrameAddProgramm->setTitle(t(Text::ChooseProgram));
  LblProg->setText(t(Text::Program));
  LblPar1->setText(t(Text::Parameter1));
  LblPar2->setText(t(Text::Parameter2));
  OptU1->setText(t(Text::FullAddress));
  OptU2->setText(t(Text::OnlyServerName));
  CmdCancel->setText(t(Text::Cancel));
}

// Opens the file dialog on an existing file. CancelError stays false, so a cancelled dialog leaves
// FileName empty and the field keeps its text.
void AddCommandDialog::chooseProgram() {
  CommonDialog dialog(dialogs_);
  dialog.hWnd = this;
  dialog.DialogTitle = QStringLiteral("Chose the programm");
  // Start beside the program already named, if it is a path.
  if (const QFileInfo current(TxtProg->text().trimmed()); current.isAbsolute()) dialog.InitDir = current.absolutePath();
  dialog.Filter = QString::fromLatin1(kProgramFilter.data(), static_cast<qsizetype>(kProgramFilter.size()));
  dialog.ShowOpen();
  if (!dialog.FileName.isEmpty()) TxtProg->setText(dialog.FileName);
}

// Runs in a fixed order: check the raw fields, convert them to catalogue bytes, store the entry,
// close. The first two steps return early with a message, leaving the dialog open.
void AddCommandDialog::confirm() {
  auto say = [this](const QString& text) { config_.prompter().message(this, text); };
  // The check runs on the UTF-8 text before any conversion; a returned problem is shown and
  // nothing is stored.
  if (auto problem = checkCommandFields(TxtProg->text().toStdString(), TxtPar1->text().toStdString(),
                                        TxtPar2->text().toStdString()))
    return say(fromUtf8(*problem));
  std::string program, first, second;
  std::vector<std::string> missing;
  // The || chain stops at the first field that fails, so `missing` lists only that field's
  // characters.
  if (!toBytes(TxtProg->text(), program, &missing) || !toBytes(TxtPar1->text(), first, &missing) ||
      !toBytes(TxtPar2->text(), second, &missing))
    return say(unrepresentableText(missing, catalogue_.prefs.language));
  // The entry is composed from catalogue bytes; OptU1 checked means the full address.
  const std::string entry = composeCommandEntry(program, first, OptU1->isChecked(), second);
  // Add appends and tells the config dialog. Edit replaces entry k and tells the config dialog
  // only when replaceCommand reports success. The dialog closes in every case.
  if (mode_ == Mode::Add) {
    addCommand(catalogue_, entry);
    config_.commandAdded(entry);
  } else if (replaceCommand(catalogue_, k_, entry)) {
    config_.commandReplaced(k_, entry);
  }
  close();
}

}  // namespace mevro::gui
