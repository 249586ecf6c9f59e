// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/config/config_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/config/colour.h"
#include "core/config/command_list.h"
#include "core/config/language_choice.h"
#include "core/launch/open_url.h"
#include "core/storage/codepage.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/config/add_command_dialog.h"
#include "gui/config/appearance.h"

namespace mevro::gui {

// Builds the five tabs in a fixed order; setCaptions names the tabs by their indices 0 to 4.
// Values are loaded before the captions, then the dialog is centred.
ConfigDialog::ConfigDialog(Catalogue& catalogue, ConfigServices services, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), services_(std::move(services)) {
  setObjectName(QStringLiteral("FrmConfig"));
  // Closing only hides the dialog, so the same object keeps its state and can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  TabOpt1 = new QTabWidget(this);
  TabOpt1->setObjectName(QStringLiteral("TabOpt1"));
  TabOpt1->addTab(buildOperationPage(), QString());
  TabOpt1->addTab(buildActionsPage(), QString());
  TabOpt1->addTab(buildLanguagePage(), QString());
  TabOpt1->addTab(buildColourPage(), QString());
  TabOpt1->addTab(buildBrowserPage(), QString());
  layout->addWidget(TabOpt1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CmdOK = new QPushButton(QStringLiteral("OK"), this);
  CmdCancel = new QPushButton(this);
  CmdApply = new QPushButton(this);
  // autoDefault is off, so a button does not become the default when it takes focus and Enter in a
  // field does not press it.
  for (auto* b : {CmdOK, CmdCancel, CmdApply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(CmdApply, &QPushButton::clicked, this, &ConfigDialog::apply);
  // OK applies, then closes. Cancel only closes: option clicks have already been written into
  // catalogue_.prefs.options by their handlers, but settings reach disk only through apply.
  connect(CmdOK, &QPushButton::clicked, this, [this] {
    apply();
    close();
  });
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::close);

  // Captions need every page's widgets, so they are set after all the pages are built and filled.
  loadValues();
  setCaptions();
  // adjustSize and centring happen only when there is a primary screen.
  if (const QScreen* screen = QApplication::primaryScreen()) {
    adjustSize();
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

ConfigDialog::~ConfigDialog() = default;

// Null while no add-command dialog is recorded.
AddCommandDialog* ConfigDialog::addCommandDialog() const { return addCommand_; }

QString ConfigDialog::caption(Text text) const { return fromUtf8(catalogue_.prefs.language.text(text)); }

// Without a prompter service, one shared Prompter made on first use answers.
Prompter& ConfigDialog::prompter() {
  static Prompter boxes;
  return services_.prompter ? *services_.prompter : boxes;
}

void ConfigDialog::message(const std::string& utf8) { prompter().message(this, fromUtf8(utf8)); }

void ConfigDialog::enableApply() { CmdApply->setEnabled(true); }

// --- Operation --------------------------------------------------------------------------

void ConfigDialog::bindOption(QRadioButton* button, int option, const char* value) {
  // The option number and value are stored on the button so that loadValues can find the button
  // matching the stored setting.
  button->setProperty("option", option);
  button->setProperty("value", QString::fromLatin1(value));
  // The option is written only when the click leaves the button checked.
  connect(button, &QRadioButton::clicked, this, [this, button, option, value] {
    enableApply();
    if (button->isChecked()) catalogue_.prefs.options.set(option, value);
  });
}

QWidget* ConfigDialog::buildOperationPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  // Makes a group box whose radio buttons form one exclusive QButtonGroup, storing each new button
  // through the pointer given with it.
  auto group = [page](QGroupBox*& frame, const char* name, std::vector<std::pair<QRadioButton**, const char*>> opts) {
    frame = new QGroupBox(page);
    frame->setObjectName(QString::fromLatin1(name));
    auto* box = new QVBoxLayout(frame);
    auto* buttons = new QButtonGroup(frame);
    for (auto& [ptr, objectName] : opts) {
      *ptr = new QRadioButton(frame);
      (*ptr)->setObjectName(QString::fromLatin1(objectName));
      buttons->addButton(*ptr);
      box->addWidget(*ptr);
    }
    return frame;
  };
  // Column 0 stacks three groups; column 1 holds the add-screen frame across all three rows.
  grid->addWidget(group(FrameKrest, "FrameKrest", {{&OptExirProg, "OptExirProg"}, {&OptHideProg, "OptHideProg"}}), 0,
                  0);
  grid->addWidget(group(FrameDbClick, "FrameDbClick",
                        {{&OptOpenUrl, "OptOpenUrl"}, {&OptOpenUrlNew, "OptOpenUrlNew"}, {&OptExCom, "OptExCom"}}),
                  1, 0);
  grid->addWidget(group(FrameClickIcon, "FrameClickIcon",
                        {{&OptShowU, "OptShowU"}, {&OptAddUrlM, "OptAddUrlM"}, {&OptAddAutoM, "OptAddAutoM"}}),
                  2, 0);

  FrameAddScreen = new QGroupBox(page);
  FrameAddScreen->setObjectName(QStringLiteral("FrameAddScreen"));
  auto* add = new QVBoxLayout(FrameAddScreen);
  CheckAutoUrl = new QCheckBox(FrameAddScreen);
  CheckAutoUrl->setObjectName(QStringLiteral("CheckAutoUrl"));
  CheckPicture = new QCheckBox(FrameAddScreen);
  CheckPicture->setObjectName(QStringLiteral("CheckPicture"));
  add->addWidget(CheckAutoUrl);
  add->addWidget(CheckPicture);
  auto* area = new QButtonGroup(FrameAddScreen);
  // The three capture-area buttons form their own exclusive group, apart from the format buttons.
  for (auto [ptr, name] :
       {std::pair{&OptFrame, "OptFrame"}, {&OptWindow, "OptWindow"}, {&OptFullScreen, "OptFullScreen"}}) {
    *ptr = new QRadioButton(FrameAddScreen);
    (*ptr)->setObjectName(QString::fromLatin1(name));
    area->addButton(*ptr);
    add->addWidget(*ptr);
  }
  add->addWidget(group(FrameJPG, "FrameJPG", {{&OptJPG, "OptJPG"}, {&OptBMP, "OptBMP"}}));
  add->addStretch();  // the picture format keeps its own height beside the taller column
  grid->addWidget(FrameAddScreen, 0, 1, 3, 1);

  // Each option takes "1", "2" or "3" in button order; loadValues compares the stored text with
  // these values.
  bindOption(OptExirProg, kOptCloseButton, "1");
  bindOption(OptHideProg, kOptCloseButton, "2");
  bindOption(OptOpenUrl, kOptDoubleClickAction, "1");
  bindOption(OptOpenUrlNew, kOptDoubleClickAction, "2");
  bindOption(OptExCom, kOptDoubleClickAction, "3");
  bindOption(OptShowU, kOptTrayDoubleClick, "1");
  bindOption(OptAddUrlM, kOptTrayDoubleClick, "2");
  bindOption(OptAddAutoM, kOptTrayDoubleClick, "3");
  bindOption(OptFrame, kOptPictureArea, "1");
  bindOption(OptWindow, kOptPictureArea, "2");
  bindOption(OptFullScreen, kOptPictureArea, "3");
  bindOption(OptJPG, kOptPictureFormat, "1");
  bindOption(OptBMP, kOptPictureFormat, "2");
  // Setting written as "1" when checked and "2" when not.
  connect(CheckAutoUrl, &QCheckBox::clicked, this, [this] {
    enableApply();
    catalogue_.prefs.options.set(kOptAutoDescription, CheckAutoUrl->isChecked() ? "1" : "2");
  });
  connect(CheckPicture, &QCheckBox::clicked, this, &ConfigDialog::onCheckPicture);
  return page;
}

// Turning the picture off also disables the capture-area and format controls, and the other way
// round.
void ConfigDialog::onCheckPicture() {
  enableApply();
  const bool on = CheckPicture->isChecked();
  catalogue_.prefs.options.set(kOptAutoPicture, on ? "1" : "2");
  for (QWidget* w : std::initializer_list<QWidget*>{OptFrame, OptWindow, OptFullScreen, FrameJPG, OptJPG, OptBMP})
    w->setEnabled(on);
}

// loading_ silences the handlers that fire while the widgets are filled. setChecked emits no
// clicked, but setCurrentItem on the language list emits currentRowChanged.
void ConfigDialog::loadValues() {
  loading_ = true;
  fillCommands();
  const auto& o = catalogue_.prefs.options;
  // A button is checked only when the stored value matches its own; a value that matches none
  // leaves the whole group unchecked.
  for (QRadioButton* b : {OptOpenUrl, OptOpenUrlNew, OptExCom, OptExirProg, OptHideProg, OptJPG, OptBMP, OptFrame,
                          OptWindow, OptFullScreen, OptShowU, OptAddUrlM, OptAddAutoM}) {
    const bool match = o.get(b->property("option").toInt()) == b->property("value").toString().toStdString();
    if (match) b->setChecked(true);
  }
  CheckAutoUrl->setChecked(o.integer(kOptAutoDescription) == 1);
  fillBrowsers();
  const bool picture = o.integer(kOptAutoPicture) == 1;
  CheckPicture->setChecked(picture);
  for (QWidget* w : std::initializer_list<QWidget*>{OptFrame, OptWindow, OptFullScreen}) w->setEnabled(picture);
  fillLanguages();

  // The example starts as the URL list shows it, keeping the stored numbers (a system
  // colour stays a system colour).
  QColor back = QApplication::palette().color(QPalette::Base);
  QColor text = QApplication::palette().color(QPalette::Text);
  QFont font = QApplication::font();
  // The listAppearance service can replace the desktop defaults with the URL list's actual colours
  // and font.
  if (services_.listAppearance) services_.listAppearance(back, text, font);
  // The stored colour number wins; without one, the number of the list's colour is used.
  exampleBack_ = colourSetting(o.get(kOptBackColor)).value_or(numberFromColour(back));
  exampleFore_ = colourSetting(o.get(kOptForeColor)).value_or(numberFromColour(text));
  exampleFont_ = font;
  // A blank stored name shows the list font's family; otherwise the stored catalogue bytes are
  // decoded.
  exampleFontName_ = isBlank(o.get(kOptFontName)) ? font.family() : fromBytes(o.get(kOptFontName));
  // Remembers whether the stored name and size are the desktop default, so that apply writes the
  // default size back.
  exampleDesktopFont_ = isDesktopDefaultFont(o.get(kOptFontName), o.number(kOptFontSize));
  showExample();
  LblColor->setText(fromUtf8(colourLabel(exampleBack_)));
  // Filling may have enabled Apply, so it is disabled once loading ends.
  CmdApply->setEnabled(false);
  loading_ = false;
}

// --- Language ---------------------------------------------------------------------------

void ConfigDialog::setCaptions() {
  // The tab texts use the same indices as the addTab calls in the constructor.
  setWindowTitle(caption(Text::ConfigurationMenu));
  CmdApply->setText(caption(Text::Apply));
  CmdCancel->setText(caption(Text::Cancel));
  FrameMnuCom->setTitle(caption(Text::MenuCommands));
  TabOpt1->setTabText(0, caption(Text::OperationPage));
  TabOpt1->setTabText(1, caption(Text::ActionsPage));
  TabOpt1->setTabText(2, caption(Text::LanguagePage));
  TabOpt1->setTabText(3, caption(Text::Colour) + QLatin1Char('/') + caption(Text::Font));
  TabOpt1->setTabText(4, caption(Text::BrowserPage));
  CmdAddCommand->setText(caption(Text::AddCommand));
  CmdEditCommand->setText(caption(Text::EditCommand));
  CmdDelCommand->setText(caption(Text::DeleteCommand));
  LblMnuCom->setText(fromUtf8(defaultCommandLabel(catalogue_)));
  Label1->setText(fromUtf8(commandSampleLabel(catalogue_.prefs.language)));
  FrameKrest->setTitle(caption(Text::CloseButtonClick));
  OptExirProg->setText(caption(Text::ExitProgram));
  OptHideProg->setText(caption(Text::HideProgram));
  FrameDbClick->setTitle(caption(Text::UrlDoubleClick));
  FrameClickIcon->setTitle(caption(Text::TrayDoubleClick));
  OptOpenUrl->setText(caption(Text::OpenUrl));
  OptOpenUrlNew->setText(caption(Text::OpenUrlNewWindow));
  OptExCom->setText(caption(Text::ExecuteCommand));
  OptShowU->setText(caption(Text::Show) + QStringLiteral(" Mevro"));
  OptAddUrlM->setText(caption(Text::AddUrl));
  OptAddAutoM->setText(caption(Text::AutoAddUrl));
  FrameAddScreen->setTitle(caption(Text::AutoAddUrl));
  CheckPicture->setText(caption(Text::CreatePicture));
  CheckAutoUrl->setText(caption(Text::AutoDescription));
  OptFrame->setText(caption(Text::CaptureFrame));
  OptWindow->setText(caption(Text::CaptureWindow));
  OptFullScreen->setText(caption(Text::CaptureFullScreen));
  OptJPG->setText(QStringLiteral("JPEG"));
  OptBMP->setText(QStringLiteral("BMP"));
  CmdEditLang->setText(caption(Text::Edit));
  FrameColor->setTitle(caption(Text::Colour));
  FrameFont->setTitle(caption(Text::Font));
  FrameExample->setTitle(caption(Text::Example));
  Frame5->setTitle(caption(Text::ChangeBrowser));
  FrameJPG->setTitle(caption(Text::PictureFormat));
  CmdColor->setText(caption(Text::Colour) + QStringLiteral("..."));
  CmdFont->setText(caption(Text::Font) + QStringLiteral("..."));
  CmdColorDef->setText(QStringLiteral("Default"));
  CmdFontDef->setText(QStringLiteral("Default"));
  CmdBrowsePath->setText(QStringLiteral("..."));
  // An open add-command dialog is recaptioned in the new language too.
  if (addCommand_) addCommand_->setCaptions();
}

QWidget* ConfigDialog::buildLanguagePage() {
  auto* page = new QWidget;
  auto* box = new QVBoxLayout(page);
  LstLang = new QListWidget(page);
  LstLang->setObjectName(QStringLiteral("LstLang"));
  LblLngFile = new QLabel(page);
  LblLngFile->setObjectName(QStringLiteral("LblLngFile"));
  CmdEditLang = new QPushButton(page);
  CmdEditLang->setObjectName(QStringLiteral("CmdEditLang"));
  box->addWidget(LstLang);
  box->addWidget(LblLngFile);
  box->addWidget(CmdEditLang, 0, Qt::AlignLeft);
  // A click and a row change both refresh the label and the Edit button; the row change is ignored
  // during loading.
  connect(LstLang, &QListWidget::itemClicked, this, &ConfigDialog::onLanguageClicked);
  connect(LstLang, &QListWidget::currentRowChanged, this, [this] {
    if (!loading_) onLanguageClicked();
  });
  // A double click applies the language at once, without Apply.
  connect(LstLang, &QListWidget::itemDoubleClicked, this, &ConfigDialog::applyLanguage);
  connect(CmdEditLang, &QPushButton::clicked, this, &ConfigDialog::onEditLanguage);
  return page;
}

// Language files are listed under their names on disk; setting 1 keeps those bytes, so the
// file is found again whatever the code page of its name.
static std::string languageEntry(const QListWidgetItem* item) {
  // The UserRole data holds the raw bytes of the name on disk.
  return item->data(Qt::UserRole).toByteArray().toStdString();
}

void ConfigDialog::fillLanguages() {
  LstLang->clear();
  const std::string& current = catalogue_.prefs.options.get(kOptLanguage);
  for (const auto& entry : languageEntries(catalogue_.folder().languageDir())) {
    // The file name is decoded for display only; the raw entry is kept with the item.
    auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(entry)), LstLang);
    item->setData(Qt::UserRole, QByteArray::fromStdString(entry));
    // The stored entry selects its item; when no entry matches, there is no current row.
    if (entry == current) LstLang->setCurrentItem(item);
  }
  // Runs during loading, so Apply stays disabled.
  onLanguageClicked();
}

void ConfigDialog::onLanguageClicked() {
  if (!loading_) enableApply();
  const int row = LstLang->currentRow();
  // Row 0 is the built-in language (applyLanguage switches to it), which has no file, so Edit is
  // off for row 0 and when nothing is selected.
  CmdEditLang->setEnabled(row > 0);
  // Row 0 shows its own list name and no selection shows nothing; any other row shows the language
  // file's full path.
  if (row <= 0)
    LblLngFile->setText(row == 0 ? LstLang->item(0)->text() : QString());
  else
    LblLngFile->setText(QFile::decodeName(
        (catalogue_.folder().languageDir() / languageEntry(LstLang->currentItem())).string().c_str()));
}

// Stores the chosen entry, switches to the built-in table for row 0, reloads the language through
// the service or the catalogue, and recaptions the dialog.
void ConfigDialog::applyLanguage() {
  const int row = LstLang->currentRow();
  if (row < 0) return;
  const std::string entry = languageEntry(LstLang->item(row));
  catalogue_.prefs.options.set(kOptLanguage, entry);
  if (row == 0) catalogue_.prefs.language.useBuiltin();
  if (services_.readLanguage)
    services_.readLanguage();
  else
    catalogue_.loadLanguage();
  setCaptions();
}

void ConfigDialog::onEditLanguage() {
  // The built-in language, or no selection, cannot be edited.
  if (LstLang->currentRow() <= 0) return message(kNotEditable);
  // Opens the path shown in the label with the desktop; a missing launcher is reported as an
  // error.
  const std::string url = desktopUrl(LblLngFile->text().toStdString());
  if (!services_.launcher || !services_.launcher->openWithDesktop(url)) message("Error");
}

// --- Apply ------------------------------------------------------------------------------

void ConfigDialog::apply() {
  // Runs in a fixed order: language, colours, font, browser page, the main window's colours, and
  // the write to disk last.
  CmdApply->setEnabled(false);
  applyLanguage();
  auto& o = catalogue_.prefs.options;
  o.set(kOptBackColor, std::to_string(exampleBack_));
  o.set(kOptForeColor, std::to_string(exampleFore_));
  std::string name;
  // A font name the code page cannot hold is stored as the Windows default name.
  if (!toBytes(exampleFontName_, name)) name = std::string(kWindowsDefaultFont);
  o.set(kOptFontName, name);
  // The desktop-default flag stores kWindowsDefaultFontSize, so fontFromSettings keeps the desktop
  // size; any other font stores its point size.
  o.set(kOptFontSize,
        QString::number(exampleDesktopFont_ ? kWindowsDefaultFontSize : pointsOf(exampleFont_)).toStdString());
  o.set(kOptFontStyle, fontStyleCode(exampleFont_.bold(), exampleFont_.italic()));
  // A refused browser page shows its message and stops before the main window is recoloured and
  // the settings are written.
  if (const Outcome browser = applyBrowserPage(browserPage_, catalogue_); !browser) return message(browser.message);
  if (services_.colorFon) services_.colorFon();
  // The settings are written to disk only here; a failed write is shown as a message.
  if (const Outcome written = catalogue_.writeSettings(); !written) message(written.message);
}

}  // namespace mevro::gui
