// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmConfig: the configuration dialog. Option buttons and check boxes write their setting
// at once; Apply (and OK) makes the main window use the settings and writes mevro.ini and
// mevrocmd.ini. Pages: Operation, Actions (commands), Language, Color/Font, Browser.
#include <QDialog>
#include <QFont>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/config/browser_page.h"
#include "core/launch/launcher.h"
#include "core/storage/catalogue.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace mevro::gui {

class AddCommandDialog;
class CommonDialogBackend;
class Prompter;

// What the dialog needs from the rest of the program.
struct ConfigServices {
  Prompter* prompter = nullptr;
  Launcher* launcher = nullptr;
  CommonDialogBackend* dialogs = nullptr;  // null: Qt's dialogs
  std::function<void()> readLanguage;      // the main window loads the language of setting 1
  std::function<void()> colorFon;          // the main window applies colours and font
  std::function<void()> commandsChanged;   // the command box follows the command list
  // The colours and font the URL list shows now (the example starts from them).
  std::function<void(QColor& background, QColor& text, QFont& font)> listAppearance;
};

class ConfigDialog : public QDialog {
  Q_OBJECT
 public:
  ConfigDialog(Catalogue& catalogue, ConfigServices services, QWidget* parent = nullptr);
  ~ConfigDialog() override;

  // Controls, named as the program names them.
  QTabWidget* TabOpt1 = nullptr;
  QPushButton* CmdApply = nullptr;
  QPushButton* CmdOK = nullptr;
  QPushButton* CmdCancel = nullptr;
  // Operation
  QGroupBox* FrameKrest = nullptr;
  QRadioButton* OptExirProg = nullptr;
  QRadioButton* OptHideProg = nullptr;
  QGroupBox* FrameDbClick = nullptr;
  QRadioButton* OptOpenUrl = nullptr;
  QRadioButton* OptOpenUrlNew = nullptr;
  QRadioButton* OptExCom = nullptr;
  QGroupBox* FrameClickIcon = nullptr;
  QRadioButton* OptShowU = nullptr;
  QRadioButton* OptAddUrlM = nullptr;
  QRadioButton* OptAddAutoM = nullptr;
  QGroupBox* FrameAddScreen = nullptr;
  QCheckBox* CheckPicture = nullptr;
  QCheckBox* CheckAutoUrl = nullptr;
  QRadioButton* OptFrame = nullptr;
  QRadioButton* OptWindow = nullptr;
  QRadioButton* OptFullScreen = nullptr;
  QGroupBox* FrameJPG = nullptr;
  QRadioButton* OptJPG = nullptr;
  QRadioButton* OptBMP = nullptr;
  // Actions
  QGroupBox* FrameMnuCom = nullptr;
  QListWidget* LstCommand = nullptr;
  QPushButton* CmdAddCommand = nullptr;
  QPushButton* CmdEditCommand = nullptr;
  QPushButton* CmdDelCommand = nullptr;
  QLabel* LblMnuCom = nullptr;
  QLabel* Label1 = nullptr;
  // Language
  QListWidget* LstLang = nullptr;
  QLabel* LblLngFile = nullptr;
  QPushButton* CmdEditLang = nullptr;
  // Color/Font
  QGroupBox* FrameColor = nullptr;
  QPushButton* CmdColor = nullptr;
  QPushButton* CmdColorDef = nullptr;
  QLabel* LblColor = nullptr;
  QGroupBox* FrameFont = nullptr;
  QPushButton* CmdFont = nullptr;
  QPushButton* CmdFontDef = nullptr;
  QLabel* LblFont = nullptr;
  QLabel* LblFontColor = nullptr;
  QGroupBox* FrameExample = nullptr;
  QLineEdit* TxtExample = nullptr;
  // Browser
  QGroupBox* Frame5 = nullptr;
  QListWidget* LstBRW = nullptr;
  QLabel* LblBrowsePath = nullptr;
  QPushButton* CmdBrowsePath = nullptr;

  // The example's values, as Apply stores them.
  std::int32_t exampleBackground() const { return exampleBack_; }
  std::int32_t exampleTextColour() const { return exampleFore_; }
  const QFont& exampleFont() const { return exampleFont_; }
  const BrowserPage& browserPage() const { return browserPage_; }
  AddCommandDialog* addCommandDialog() const;
  // Where the dialog and FrmAddCommand show their messages.
  Prompter& prompter();

  // Apply: language, appearance settings, browser, ColorFon, then both settings files.
  void apply();
  // The language double-click action: setting 1 from the list, the language loaded.
  void applyLanguage();
  // Sets every caption from the built-in English or the language table.
  void setCaptions();

  // The command page follows a confirmed FrmAddCommand.
  void commandAdded(const std::string& entry);
  void commandReplaced(int k, const std::string& entry);

 private:
  QWidget* buildOperationPage();
  QWidget* buildActionsPage();
  QWidget* buildLanguagePage();
  QWidget* buildColourPage();
  QWidget* buildBrowserPage();
  void loadValues();
  void bindOption(QRadioButton* button, int option, const char* value);
  void onCheckPicture();
  void fillCommands();
  void onCommandSelected();
  void onAddCommand();
  void onEditCommand();
  void onDeleteCommand();
  void fillLanguages();
  void onLanguageClicked();
  void onEditLanguage();
  void showExample();
  void onColour();
  void onColourDefault();
  void onFont();
  void onFontDefault();
  void fillBrowsers();
  void onBrowserSelected(int row);
  void onBrowsePath();
  void message(const std::string& utf8);
  void enableApply();
  QString caption(Text text) const;

  Catalogue& catalogue_;
  ConfigServices services_;
  BrowserPage browserPage_;
  std::int32_t exampleBack_ = 0;
  std::int32_t exampleFore_ = 0;
  QFont exampleFont_;
  QString exampleFontName_;          // the name Apply stores (kept as read when the desktop lacks it)
  bool exampleDesktopFont_ = false;  // the desktop's default font: stored as "MS Sans Serif", 8
  bool loading_ = false;
  QPointer<AddCommandDialog> addCommand_;
};

}  // namespace mevro::gui
