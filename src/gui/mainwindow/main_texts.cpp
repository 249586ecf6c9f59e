// Captions of the main window from the built-in English texts or the loaded language.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"

namespace mevro::gui {

void MainWindow::applyTexts() {
  commands_->applyTexts(catalogue_.language);
  commands_->action(Command::TrayShow)->setText(isVisible() ? text(Text::Hide) : text(Text::Show));
  auto& c = controls_;
  c.ChkFindUrl->setText(text(Text::UrlColumn));
  c.ChkFindDescr->setText(text(Text::DescriptionColumn));
  c.ChkFindDate->setText(text(Text::DateColumn));
  c.ChkFindPicture->setText(text(Text::PictureColumn));
  c.recordDetails->setCommandsToolTip(text(Text::DefaultCommand));
  c.ChkSecretno->setText(c.ChkSecretno->isChecked() ? text(Text::Secret) : text(Text::NonSecret));
  c.passwordFrame->setPrompt(text(Text::EnterPassword));
  c.CmdDelDublikat->setToolTip(text(Text::DeleteDuplicates));
  c.OptFindAll->setText(text(Text::FindInAll));
  c.OptFindSector->setText(text(Text::FindInSection));
  c.OptFindSubSector->setText(text(Text::FindInSubsection));

  emit textsApplied();
}

}  // namespace mevro::gui
