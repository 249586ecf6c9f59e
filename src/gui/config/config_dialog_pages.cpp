// SPDX-License-Identifier: GPL-3.0-or-later
// The Actions (commands), Color/Font and Browser pages of the configuration dialog.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/colour.h"
#include "core/config/command_list.h"
#include "core/config/file_filter.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/config/add_command_dialog.h"
#include "gui/config/appearance.h"
#include "gui/config/common_dialog.h"
#include "gui/config/config_dialog.h"

namespace mevro::gui {

// --- Actions ----------------------------------------------------------------------------

QWidget* ConfigDialog::buildActionsPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  FrameMnuCom = new QGroupBox(page);
  FrameMnuCom->setObjectName(QStringLiteral("FrameMnuCom"));
  auto* box = new QVBoxLayout(FrameMnuCom);
  LstCommand = new QListWidget(FrameMnuCom);
  LstCommand->setObjectName(QStringLiteral("LstCommand"));
  auto* buttons = new QHBoxLayout;
  CmdAddCommand = new QPushButton(FrameMnuCom);
  CmdEditCommand = new QPushButton(FrameMnuCom);
  CmdDelCommand = new QPushButton(FrameMnuCom);
  for (auto* b : {CmdAddCommand, CmdEditCommand, CmdDelCommand}) buttons->addWidget(b);
  LblMnuCom = new QLabel(FrameMnuCom);
  Label1 = new QLabel(FrameMnuCom);
  box->addWidget(LstCommand);
  box->addLayout(buttons);
  box->addWidget(LblMnuCom);
  box->addWidget(Label1);
  outer->addWidget(FrameMnuCom);
  connect(LstCommand, &QListWidget::currentRowChanged, this, &ConfigDialog::onCommandSelected);
  // A click on the entry already chosen counts too (after Edit disabled the buttons).
  connect(LstCommand, &QListWidget::itemClicked, this, &ConfigDialog::onCommandSelected);
  connect(CmdAddCommand, &QPushButton::clicked, this, &ConfigDialog::onAddCommand);
  connect(CmdEditCommand, &QPushButton::clicked, this, &ConfigDialog::onEditCommand);
  connect(CmdDelCommand, &QPushButton::clicked, this, &ConfigDialog::onDeleteCommand);
  return page;
}

// Blocks LstCommand's signals so clearing and refilling do not call onCommandSelected. Edit and
// Delete stay disabled until the user picks a row again, and the label is refreshed for the
// current default command.
void ConfigDialog::fillCommands() {
  const QSignalBlocker block(LstCommand);
  LstCommand->clear();
  for (const auto& entry : commandEntries(catalogue_.prefs.commands)) LstCommand->addItem(fromBytes(entry));
  CmdEditCommand->setEnabled(false);
  CmdDelCommand->setEnabled(false);
  LblMnuCom->setText(fromUtf8(defaultCommandLabel(catalogue_)));
}

void ConfigDialog::onCommandSelected() {
  const int row = LstCommand->currentRow();
  CmdEditCommand->setEnabled(row >= 0);
  // Delete is enabled only for rows that canDeleteCommand allows. Edit is enabled for any chosen
  // row.
  CmdDelCommand->setEnabled(row >= 0 && canDeleteCommand(row));
}

// Apply is enabled as soon as the form opens, even if the user then cancels it.
void ConfigDialog::onAddCommand() {
  enableApply();
  // Only one command form is held in addCommand_. Any open form is closed before a new one takes
  // its place. Because addCommand_ is a QPointer, the check sees null once that form has been
  // destroyed.
  if (addCommand_) addCommand_->close();
  // Add mode passes -1 because no list row is being edited.
  addCommand_ = new AddCommandDialog(catalogue_, *this, AddCommandDialog::Mode::Add, -1, services_.dialogs);
  addCommand_->show();
}

// Opens the command form on the chosen row. It returns early when no row is chosen.
void ConfigDialog::onEditCommand() {
  const int row = LstCommand->currentRow();
  if (row < 0) return;
  enableApply();
  // Edit and Delete are disabled while the form works on the row. The itemClicked connection lets
  // a click on that same row enable them again.
  CmdEditCommand->setEnabled(false);
  CmdDelCommand->setEnabled(false);
  if (addCommand_) addCommand_->close();
  addCommand_ = new AddCommandDialog(catalogue_, *this, AddCommandDialog::Mode::Edit, row, services_.dialogs);
  addCommand_->show();
}

// Called once the command form is confirmed. The new entry goes to the end of the list, the main
// window's command box is told to follow, and the default-command label is recomputed.
void ConfigDialog::commandAdded(const std::string& entry) {
  LstCommand->addItem(fromBytes(entry));
  if (services_.commandsChanged) services_.commandsChanged();
  LblMnuCom->setText(fromUtf8(defaultCommandLabel(catalogue_)));
}

void ConfigDialog::commandReplaced(int k, const std::string& entry) {
  // item(k) is null when k is outside the list, so the text is then left alone; the main window is
  // still told and the label still updated.
  if (QListWidgetItem* item = LstCommand->item(k)) item->setText(fromBytes(entry));
  if (services_.commandsChanged) services_.commandsChanged();
  LblMnuCom->setText(fromUtf8(defaultCommandLabel(catalogue_)));
}

void ConfigDialog::onDeleteCommand() {
  const int row = LstCommand->currentRow();
  // Returns when the row may not be deleted or when it lies beyond the shown list.
  if (!canDeleteCommand(row) || row >= LstCommand->count()) return;
  // The prompt uses the entry from the catalogue's command list, not the list widget's text. at()
  // throws if that list is shorter than the row.
  const std::string entry = commandEntries(catalogue_.prefs.commands).at(static_cast<std::size_t>(row));
  const Prompt prompt = deleteCommandPrompt(catalogue_.prefs.language, entry);
  // Nothing changes unless the user confirms.
  if (!prompter().question(this, fromUtf8(prompt.title), fromUtf8(prompt.text))) return;
  CmdEditCommand->setEnabled(false);
  CmdDelCommand->setEnabled(false);
  // If the catalogue refuses the deletion, the list widget keeps the row and Edit and Delete stay
  // disabled.
  if (!deleteCommand(catalogue_, row)) return;
  {
    // Signals are blocked so that removing the row and clearing the selection do not re-enable
    // Edit and Delete through onCommandSelected. takeItem gives up ownership, so the item is
    // deleted here.
    const QSignalBlocker block(LstCommand);
    delete LstCommand->takeItem(row);
    LstCommand->setCurrentRow(-1);
  }
  if (services_.commandsChanged) services_.commandsChanged();
  LblMnuCom->setText(fromUtf8(defaultCommandLabel(catalogue_)));
  enableApply();
}

// --- Color/Font -------------------------------------------------------------------------

QWidget* ConfigDialog::buildColourPage() {
  auto* page = new QWidget;
  auto* box = new QVBoxLayout(page);
  // Creates a named group box on the page and returns its horizontal layout, which the caller then
  // fills.
  auto frame = [page](QGroupBox*& f, const char* name) {
    f = new QGroupBox(page);
    f->setObjectName(QString::fromLatin1(name));
    return new QHBoxLayout(f);
  };
  auto* colour = frame(FrameColor, "FrameColor");
  CmdColor = new QPushButton(FrameColor);
  CmdColorDef = new QPushButton(FrameColor);
  LblColor = new QLabel(FrameColor);
  LblColor->setObjectName(QStringLiteral("LblColor"));
  colour->addWidget(CmdColor);
  colour->addWidget(CmdColorDef);
  colour->addWidget(LblColor, 1);
  auto* font = frame(FrameFont, "FrameFont");
  CmdFont = new QPushButton(FrameFont);
  CmdFontDef = new QPushButton(FrameFont);
  auto* labels = new QVBoxLayout;
  LblFont = new QLabel(FrameFont);
  LblFont->setObjectName(QStringLiteral("LblFont"));
  LblFontColor = new QLabel(FrameFont);
  LblFontColor->setObjectName(QStringLiteral("LblFontColor"));
  labels->addWidget(LblFont);
  labels->addWidget(LblFontColor);
  font->addWidget(CmdFont);
  font->addWidget(CmdFontDef);
  font->addLayout(labels, 1);
  auto* example = frame(FrameExample, "FrameExample");
  TxtExample = new QLineEdit(QStringLiteral("http://www.example.com"), FrameExample);
  TxtExample->setObjectName(QStringLiteral("TxtExample"));
  example->addWidget(TxtExample);
  for (auto* f : {FrameColor, FrameFont, FrameExample}) box->addWidget(f);
  box->addStretch();
  connect(CmdColor, &QPushButton::clicked, this, &ConfigDialog::onColour);
  connect(CmdColorDef, &QPushButton::clicked, this, &ConfigDialog::onColourDefault);
  connect(CmdFont, &QPushButton::clicked, this, &ConfigDialog::onFont);
  connect(CmdFontDef, &QPushButton::clicked, this, &ConfigDialog::onFontDefault);
  return page;
}

// The desktop palette is handed to colourFromNumber together with each stored number. The font
// label shows kWindowsDefaultFontSize while the desktop default font stands in, and the real point
// size otherwise.
void ConfigDialog::showExample() {
  const QPalette desktop = QApplication::palette();
  setWidgetColours(TxtExample, colourFromNumber(exampleBack_, desktop), colourFromNumber(exampleFore_, desktop));
  TxtExample->setFont(exampleFont_);
  LblFont->setText(fromUtf8(fontLabel(exampleFontName_.toStdString(),
                                      exampleDesktopFont_ ? kWindowsDefaultFontSize : pointsOf(exampleFont_))));
  LblFontColor->setText(fromUtf8(colourLabel(exampleFore_)));
}

void ConfigDialog::onColour() {
  CommonDialog dialog(services_.dialogs);
  dialog.hWnd = this;
  dialog.Color = exampleBack_;
  dialog.ShowColor();
  // Only a confirmed colour dialog (APIReturn 1) replaces the background. On cancel the old value
  // is kept, but the example, the label and Apply are refreshed anyway.
  if (dialog.APIReturn == 1) exampleBack_ = dialog.Color;
  showExample();
  LblColor->setText(fromUtf8(colourLabel(exampleBack_, false)));
  enableApply();
}

void ConfigDialog::onColourDefault() {
  exampleBack_ = kButtonFaceColour;
  showExample();
  LblColor->setText(fromUtf8(colourLabel(exampleBack_)));
  enableApply();
}

void ConfigDialog::onFont() {
  // Apply is enabled before the dialog opens, so cancelling still leaves it enabled.
  enableApply();
  CommonDialog dialog(services_.dialogs);
  dialog.hWnd = this;
  dialog.Flags = 8451;
  dialog.Min = 6;
  dialog.Max = 12;
  // The dialog starts from the example's current font, text colour and size.
  dialog.FontName = exampleFont_.family();
  dialog.Color = exampleFore_;
  dialog.FontSize = pointsOf(exampleFont_);
  dialog.FontBold = exampleFont_.bold();
  dialog.FontItalic = exampleFont_.italic();
  dialog.FontStrikethru = exampleFont_.strikeOut();
  dialog.FontUnderline = exampleFont_.underline();
  dialog.ShowFont();
  // On cancel the example font, name and colour stay as they were.
  if (dialog.APIReturn != 1) return;
  // The font is rebuilt from the dialog's fields. The chosen name becomes the stored name, and
  // exampleDesktopFont_ is cleared so the label shows the chosen point size.
  exampleFont_ = QFont(dialog.FontName);
  exampleFont_.setPointSizeF(dialog.FontSize);
  exampleFont_.setBold(dialog.FontBold);
  exampleFont_.setItalic(dialog.FontItalic);
  exampleFont_.setStrikeOut(dialog.FontStrikethru);
  exampleFont_.setUnderline(dialog.FontUnderline);
  exampleFontName_ = dialog.FontName;
  exampleDesktopFont_ = false;
  exampleFore_ = dialog.Color;
  showExample();
}

void ConfigDialog::onFontDefault() {
  // The example shows the desktop's default font, which stands for "MS Sans Serif": that
  // name is what the settings keep, so the file means the default font on every system.
  exampleFont_ = QApplication::font();
  exampleFont_.setBold(false);
  exampleFont_.setItalic(false);
  exampleFont_.setStrikeOut(false);
  exampleFont_.setUnderline(false);
  exampleFontName_ =
      QString::fromLatin1(kWindowsDefaultFont.data(), static_cast<qsizetype>(kWindowsDefaultFont.size()));
  exampleDesktopFont_ = true;
  // The text colour goes back to 0 along with the font.
  exampleFore_ = 0;
  showExample();
  enableApply();
}

// --- Browser ----------------------------------------------------------------------------

QWidget* ConfigDialog::buildBrowserPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  Frame5 = new QGroupBox(page);
  Frame5->setObjectName(QStringLiteral("Frame5"));
  auto* box = new QVBoxLayout(Frame5);
  LstBRW = new QListWidget(Frame5);
  LstBRW->setObjectName(QStringLiteral("LstBRW"));
  auto* pathRow = new QHBoxLayout;
  LblBrowsePath = new QLabel(Frame5);
  LblBrowsePath->setObjectName(QStringLiteral("LblBrowsePath"));
  CmdBrowsePath = new QPushButton(Frame5);
  CmdBrowsePath->setObjectName(QStringLiteral("CmdBrowsePath"));
  pathRow->addWidget(LblBrowsePath, 1);
  pathRow->addWidget(CmdBrowsePath);
  box->addWidget(LstBRW);
  box->addLayout(pathRow);
  outer->addWidget(Frame5);
  connect(LstBRW, &QListWidget::currentRowChanged, this, &ConfigDialog::onBrowserSelected);
  connect(CmdBrowsePath, &QPushButton::clicked, this, &ConfigDialog::onBrowsePath);
  return page;
}

void ConfigDialog::fillBrowsers() {
  // The core computes the entries, the selected row and the path state; the list widget is filled
  // from browserPage_.
  browserPage_ = fillBrowserPage(catalogue_);
  {
    const QSignalBlocker block(LstBRW);
    LstBRW->clear();
    // Entry 0 is the default browser's name; the others are file names as they are on disk.
    for (std::size_t i = 0; i < browserPage_.entries.size(); ++i) {
      const std::string& entry = browserPage_.entries[i];
      LstBRW->addItem(i == 0 ? fromBytes(entry) : QFile::decodeName(QByteArray::fromStdString(entry)));
    }
  }
  // This is outside the blocker. The list is empty after clear, so any valid row changes the
  // current row and runs onBrowserSelected. A selected value of -1 emits nothing.
  LstBRW->setCurrentRow(browserPage_.selected);  // checks the program, as a click does
}

void ConfigDialog::onBrowserSelected(int row) {
  if (row < 0) return;
  // With no launcher, every program counts as missing.
  const ProgramCheck exists = [this](const std::string& program) {
    return services_.launcher && services_.launcher->programExists(program);
  };
  // selectBrowser updates browserPage_ and may return a problem to show. The widgets are then set
  // from the updated fields.
  const auto problem = selectBrowser(browserPage_, row, catalogue_, exists);
  CmdBrowsePath->setEnabled(browserPage_.browseEnabled);
  LblBrowsePath->setText(fromBytes(browserPage_.shownPath));
  if (problem) message(*problem);
  // Apply follows pathConfirmed, so choosing a browser can also disable Apply.
  CmdApply->setEnabled(browserPage_.pathConfirmed);
}

void ConfigDialog::onBrowsePath() {
  CommonDialog dialog(services_.dialogs);
  dialog.hWnd = this;
  dialog.DialogTitle = QStringLiteral("Change the Browser");
  // The file dialog opens in the folder of the shown path only when that path is absolute.
  if (const QFileInfo current(LblBrowsePath->text()); current.isAbsolute()) dialog.InitDir = current.absolutePath();
  dialog.Filter = QString::fromLatin1(kProgramFilter.data(), static_cast<qsizetype>(kProgramFilter.size()));
  dialog.ShowOpen();
  // An empty file name means the dialog was cancelled.
  if (dialog.FileName.isEmpty()) return;
  // A rejected program is reported, and the label and Apply are left unchanged.
  if (const auto problem = chooseBrowserProgram(browserPage_, dialog.FileName.toStdString())) return message(*problem);
  LblBrowsePath->setText(dialog.FileName);
  enableApply();
}

}  // namespace mevro::gui
