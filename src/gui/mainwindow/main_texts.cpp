// SPDX-License-Identifier: GPL-3.0-or-later
// Captions of the main window from the built-in English texts or the loaded language.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/list_pane.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/password_frame.h"
#include "gui/mainwindow/record_details_widget.h"

namespace mevro::gui {

void MainWindow::applyTexts() {
  commands_->applyTexts(catalogue_.prefs.language);
  // The tray entry offers Hide while the window is visible and Show otherwise.
  commands_->action(Command::TrayShow)->setText(isVisible() ? text(Text::Hide) : text(Text::Show));
  findPanel_->applyTexts([this](Text id) { return text(id); });
  listPane_->recordDetails()->setCommandsToolTip(text(Text::DefaultCommand));
  QCheckBox* protection = listPane_->protectionBox();
  // The caption follows the box's state at this moment, so the box must be checked or cleared
  // before this call.
  protection->setText(protection->isChecked() ? text(Text::Secret) : text(Text::NonSecret));
  listPane_->passwordFrame()->setPrompt(text(Text::EnterPassword));
  // This sets the title and the notice again only when the folder is read-only.
  showReadOnlyFolder();

  // Sent after the window's own captions are set, so that listeners can add their own.
  emit textsApplied();
}

}  // namespace mevro::gui
