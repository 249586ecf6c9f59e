// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

#include "config_fakes.h"
#include "core/storage/language.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "gui/config/add_command_dialog.h"
#include "gui/config/appearance.h"
#include "gui/config/config_dialog.h"
#include "support/recording_launcher.h"

using namespace mevro;
using namespace mevro::gui;

// Drives ConfigDialog against a catalogue in a temporary folder, with a recording prompter,
// scripted dialogs and a recording launcher in place of real windows and programs; the counters
// note each callback the dialog makes.
class ConfigDialogTest : public QObject {
  Q_OBJECT
 private:
  // Shared by every test of the class, so init removes what an earlier test could leave in it.
  QTemporaryDir dir;
  std::unique_ptr<Catalogue> catalogue;
  test::RecordingPrompter prompter;
  test::ScriptedDialogs dialogs;
  RecordingLauncher launcher;
  int languageLoads = 0;
  int commandRefills = 0;
  int colorFons = 0;

  // Each call builds a new dialog over the same catalogue; readLanguage both counts and really
  // loads the language so titles change, while the other two callbacks only count.
  std::unique_ptr<ConfigDialog> makeDialog() {
    ConfigServices services;
    services.prompter = &prompter;
    services.launcher = &launcher;
    services.dialogs = &dialogs;
    services.readLanguage = [this] {
      ++languageLoads;
      catalogue->loadLanguage();
    };
    services.colorFon = [this] { ++colorFons; };
    services.commandsChanged = [this] { ++commandRefills; };
    return std::make_unique<ConfigDialog>(*catalogue, services);
  }

 private slots:
  // Runs before each test: the settings file is removed so tests can check whether Apply or OK
  // wrote it, and a Russian language file and an empty browser folder are prepared.
  void init() {
    QVERIFY(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    std::filesystem::remove(root / "mevro.ini");
    std::filesystem::create_directories(root / "language");
    std::filesystem::create_directories(root / "brw");
    QVERIFY(writeLinesAtomic(root / "language" / "Russian.lng", russianLanguageFile()));
    catalogue = std::make_unique<Catalogue>(DataFolder(root));
    catalogue->prefs.options = Settings::defaults();
    // The first entry is a header line not shown in the list, so three commands follow it; default
    // command "2" then names the third, /bin/three.
    catalogue->prefs.commands = {"Mevro commands", "/bin/one#Null#MAX#Null", "/bin/two#-x#MIN#Null",
                                 "/bin/three#Null#MAX#Null"};
    catalogue->prefs.options.set(kOptDefaultCommand, "2");
    catalogue->prefs.builtinBrowser = {"Desk", "xdg-open", "", {}, {}};
    catalogue->prefs.browser = catalogue->prefs.builtinBrowser;
    prompter.messages.clear();
    prompter.questions.clear();
    prompter.answer = true;
    // The fakes and counters are reset so answers and records from an earlier test do not carry
    // over.
    dialogs = test::ScriptedDialogs();
    launcher = RecordingLauncher();
    languageLoads = commandRefills = colorFons = 0;
  }

  // Each row names a button by object name, the option it writes and the value expected after one
  // click.
  void optionButtonWritesItsSetting_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("value");
    QTest::newRow("hide") << "OptHideProg" << int(kOptCloseButton) << "2";
    QTest::newRow("new window") << "OptOpenUrlNew" << int(kOptDoubleClickAction) << "2";
    QTest::newRow("command") << "OptExCom" << int(kOptDoubleClickAction) << "3";
    QTest::newRow("tray add") << "OptAddUrlM" << int(kOptTrayDoubleClick) << "2";
    QTest::newRow("tray auto") << "OptAddAutoM" << int(kOptTrayDoubleClick) << "3";
    QTest::newRow("screen") << "OptFullScreen" << int(kOptPictureArea) << "3";
    QTest::newRow("bmp") << "OptBMP" << int(kOptPictureFormat) << "2";
    QTest::newRow("auto description") << "CheckAutoUrl" << int(kOptAutoDescription) << "2";
    QTest::newRow("picture") << "CheckPicture" << int(kOptAutoPicture) << "2";
  }
  void optionButtonWritesItsSetting() {
    QFETCH(QString, button);
    QFETCH(int, option);
    QFETCH(QString, value);
    auto dialog = makeDialog();
    QVERIFY(!dialog->CmdApply->isEnabled());
    auto* control = dialog->findChild<QAbstractButton*>(button);
    QVERIFY(control);
    control->click();
    // The click writes the option into the in-memory settings at once and enables Apply.
    QCOMPARE(QString::fromStdString(catalogue->prefs.options.get(option)), value);
    QVERIFY(dialog->CmdApply->isEnabled());
  }

  // Cancel keeps the in-memory value from the click but writes no settings file and makes no
  // colour callback.
  void cancelAfterClickKeepsValueUnwritten() {
    auto dialog = makeDialog();
    QVERIFY(dialog->OptExirProg->isChecked());
    dialog->OptHideProg->click();
    dialog->CheckPicture->click();
    // Clicking CheckPicture disables OptFrame.
    QVERIFY(!dialog->OptFrame->isEnabled());
    dialog->CmdCancel->click();
    QCOMPARE(catalogue->prefs.options.get(kOptCloseButton), std::string("2"));
    QVERIFY(!std::filesystem::exists(catalogue->folder().settingsFile()));
    QCOMPARE(colorFons, 0);
  }

  // Expected style codes are 2 for bold, 3 for italic and 4 for both; a plain font gives 1, as
  // defaultColourShowsNegativeDecimal checks.
  void fontStyleCodes_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("code");
    QTest::newRow("bold italic") << true << true << "4";
    QTest::newRow("italic") << false << true << "3";
    QTest::newRow("bold") << true << false << "2";
  }
  void fontStyleCodes() {
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, code);
    QFont font(QStringLiteral("Serif"));
    font.setPointSize(10);
    font.setBold(bold);
    font.setItalic(italic);
    dialogs.fonts = {FontChoice{font, QColor(0, 128, 0)}};
    auto dialog = makeDialog();
    dialog->CmdFont->click();
    QCOMPARE(dialog->LblFont->text(), QStringLiteral("Serif, 10"));
    // Green 0,128,0 packs to 128 << 8 = 32768, shown in decimal and as hex 8000.
    QCOMPARE(dialog->LblFontColor->text(), QStringLiteral("Dec: 32768,  Hex: 8000"));
    // Apply copies the chosen font into the settings, calls the colour callback once and writes
    // the settings file.
    dialog->CmdApply->click();
    QCOMPARE(QString::fromStdString(catalogue->prefs.options.get(kOptFontStyle)), code);
    QCOMPARE(catalogue->prefs.options.get(kOptFontName), std::string("Serif"));
    QCOMPARE(catalogue->prefs.options.get(kOptFontSize), std::string("10"));
    QCOMPARE(catalogue->prefs.options.get(kOptForeColor), std::string("32768"));
    QCOMPARE(colorFons, 1);
    QVERIFY(std::filesystem::exists(catalogue->folder().settingsFile()));
  }

  void defaultColourShowsNegativeDecimal() {
    dialogs.colours = {QColor(255, 0, 0)};
    auto dialog = makeDialog();
    dialog->CmdColor->click();
    // A chosen colour shows only its decimal value here; the default colour below also shows hex.
    QCOMPARE(dialog->LblColor->text(), QStringLiteral("Dec: 255"));
    dialog->CmdColorDef->click();
    // The default background is the negative value whose hex form is 8000000F.
    QCOMPARE(dialog->LblColor->text(), QStringLiteral("Dec: -2147483633,  Hex: 8000000F"));
    // The default font is kept under the name and size every installation reads as its
    // default, whatever size the desktop's own font has.
    const QFont desktop = QApplication::font();
    QFont big = desktop;
    big.setPointSize(13);
    // QApplication's font is global, so it is changed only for this check and restored near the
    // end.
    QApplication::setFont(big);
    dialog->CmdFontDef->click();
    QCOMPARE(dialog->LblFontColor->text(), QStringLiteral("Dec: 0,  Hex: 0"));
    QCOMPARE(dialog->LblFont->text(), QStringLiteral("MS Sans Serif, 8"));
    // The label and the saved settings keep the fixed default name and size, while the example
    // text shows the desktop's 13 points.
    QCOMPARE(dialog->TxtExample->font().pointSize(), 13);
    dialog->CmdOK->click();
    QCOMPARE(catalogue->prefs.options.get(kOptBackColor), std::string("-2147483633"));
    QCOMPARE(catalogue->prefs.options.get(kOptFontName), std::string("MS Sans Serif"));
    QCOMPARE(catalogue->prefs.options.get(kOptFontSize), std::string("8"));
    // Read back, the pair is the desktop's font at its own size.
    QCOMPARE(fontFromSettings(catalogue->prefs.options, big).pointSize(), 13);
    catalogue->prefs.options.set(kOptFontSize, "12");
    QCOMPARE(fontFromSettings(catalogue->prefs.options, big).pointSize(), 12);
    // Restored before the last two checks, so a failure in them cannot leave the enlarged font for
    // later tests.
    QApplication::setFont(desktop);
    QCOMPARE(catalogue->prefs.options.get(kOptForeColor), std::string("0"));
    QCOMPARE(catalogue->prefs.options.get(kOptFontStyle), std::string("1"));
  }

  // Row 0 is /bin/one, the first listed command: it can be edited but not deleted.
  void firstCommandCannotBeDeleted() {
    auto dialog = makeDialog();
    QCOMPARE(dialog->LstCommand->count(), 3);
    // Default command 2 is the third listed entry, /bin/three.
    QCOMPARE(dialog->LblMnuCom->text(), QStringLiteral("Default command = /bin/three#Null#MAX#Null"));
    dialog->LstCommand->setCurrentRow(0);
    QVERIFY(dialog->CmdEditCommand->isEnabled());
    QVERIFY(!dialog->CmdDelCommand->isEnabled());

    dialog->LstCommand->setCurrentRow(1);
    QVERIFY(dialog->CmdDelCommand->isEnabled());
    // A "no" answer leaves all four lines, the header included, in place.
    prompter.answer = false;
    dialog->CmdDelCommand->click();
    QCOMPARE(catalogue->prefs.commands.size(), size_t(4));
    // RecordingPrompter records each question as the title, a '|', and then the text.
    QCOMPARE(prompter.questions.value(0),
             QStringLiteral("Delete|Are you sure you want to Delete?\r\n/bin/two#-x#MIN#Null"));

    prompter.answer = true;
    dialog->CmdDelCommand->click();
    QCOMPARE(catalogue->prefs.commands,
             (Lines{"Mevro commands", "/bin/one#Null#MAX#Null", "/bin/three#Null#MAX#Null"}));
    // After the delete, the default command is expected back at 0, and the commands callback runs
    // once.
    QCOMPARE(catalogue->prefs.options.get(kOptDefaultCommand), std::string("0"));
    QCOMPARE(dialog->LstCommand->count(), 2);
    QCOMPARE(commandRefills, 1);
    QVERIFY(dialog->CmdApply->isEnabled());
  }

  void addAndEditCommands() {
    auto dialog = makeDialog();
    // The add dialog stays open after an OK with an empty program name and shows the language's
    // prompt.
    dialog->CmdAddCommand->click();
    AddCommandDialog* add = dialog->addCommandDialog();
    QVERIFY(add);
    add->CmdOK->click();
    QCOMPARE(prompter.messages.value(0), QStringLiteral("Введите имя программы"));
    QVERIFY(add->isVisible());
    // Surrounding spaces are trimmed and an empty first parameter is stored as Null, giving
    // /usr/bin/whois#Null#MIN#-H.
    add->TxtProg->setText(QStringLiteral(" /usr/bin/whois "));
    // OptU2 selects MIN, which LblPrUrl shows.
    add->OptU2->click();
    QCOMPARE(add->LblPrUrl->text(), QStringLiteral("MIN"));
    add->TxtPar2->setText(QStringLiteral("-H"));
    add->CmdOK->click();
    // QTRY is needed because the add dialog goes away only after the event loop runs.
    QTRY_VERIFY(!dialog->addCommandDialog());
    QCOMPARE(catalogue->prefs.commands.back(), std::string("/usr/bin/whois#Null#MIN#-H"));
    QCOMPARE(dialog->LstCommand->count(), 4);

    // Row 1 is /bin/two, which is commands[2] because of the header line.
    dialog->LstCommand->setCurrentRow(1);
    dialog->CmdEditCommand->click();
    // Delete stays disabled while the edit dialog is open.
    QVERIFY(!dialog->CmdDelCommand->isEnabled());
    AddCommandDialog* edit = dialog->addCommandDialog();
    QVERIFY(edit);
    QCOMPARE(edit->TxtPar1->text(), QStringLiteral("-x"));
    QVERIFY(edit->OptU2->isChecked());
    edit->TxtPar1->setText(QString());
    edit->OptU1->click();
    edit->CmdOK->click();
    // Clearing the parameter stores Null and OptU1 stores MAX; the edit calls the commands
    // callback a second time.
    QCOMPARE(catalogue->prefs.commands[2], std::string("/bin/two#Null#MAX#Null"));
    QCOMPARE(dialog->LstCommand->item(1)->text(), QStringLiteral("/bin/two#Null#MAX#Null"));
    QCOMPARE(commandRefills, 2);
  }

  // Double-clicking a language applies and loads it at once, without writing the settings file.
  void languageDoubleClickAppliesAtOnce() {
    auto dialog = makeDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Configuration"));
    // Row 0 is expected to be the entry that cannot be edited; its button is enabled by hand so
    // the click reaches the handler.
    dialog->LstLang->setCurrentRow(0);
    dialog->CmdEditLang->setEnabled(true);
    dialog->CmdEditLang->click();
    QCOMPARE(prompter.messages.value(0), QStringLiteral("Не редактируется!"));
    // Nothing is opened for that entry.
    QVERIFY(launcher.opened.empty());

    const auto items = dialog->LstLang->findItems(QStringLiteral("Russian.lng"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    dialog->LstLang->setCurrentItem(items[0]);
    QVERIFY(dialog->LblLngFile->text().endsWith(QStringLiteral("language/Russian.lng")));
    // The signal is emitted directly rather than through a mouse double click.
    emit dialog->LstLang->itemDoubleClicked(items[0]);
    QCOMPARE(catalogue->prefs.options.get(kOptLanguage), std::string("Russian.lng"));
    QCOMPARE(languageLoads, 1);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Настройка"));
    QVERIFY(!std::filesystem::exists(catalogue->folder().settingsFile()));

    dialog->CmdEditLang->click();
    QCOMPARE(launcher.opened.size(), size_t(1));
    QVERIFY(QString::fromStdString(launcher.opened[0]).startsWith(QStringLiteral("file:///")));
  }

  // File names on disk are UTF-8: a name whose bytes are no Windows-1251 text (И is
  // D0 98) is still listed under its name, chosen, and selected again on the next opening.
  void languageFileNamedInUtf8IsListedAndChosen() {
    // The file is written into the real language folder so the dialog lists it from disk.
    const std::string name = "Итог.lng";
    QVERIFY(writeLinesAtomic(catalogue->folder().languageDir() / name, russianLanguageFile()));
    auto dialog = makeDialog();
    const auto items = dialog->LstLang->findItems(QString::fromUtf8(name.c_str()), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    dialog->LstLang->setCurrentItem(items[0]);
    QVERIFY(dialog->LblLngFile->text().endsWith(QString::fromUtf8(("language/" + name).c_str())));
    emit dialog->LstLang->itemDoubleClicked(items[0]);
    QCOMPARE(catalogue->prefs.options.get(kOptLanguage), name);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Настройка"));
    // A fresh dialog selects the stored language's entry again.
    QCOMPARE(makeDialog()->LstLang->currentItem()->text(), QString::fromUtf8(name.c_str()));
  }

  // Browser definition lines are the name, the program path and the title marker; the built-in
  // browser is listed first.
  void browserWithMissingProgramAsksToChangePath() {
    const std::filesystem::path brw = catalogue->folder().browserDir() / "fox.brw";
    QVERIFY(writeLinesAtomic(brw, {"Fox", "/no/such/fox", "Fox"}));
    auto dialog = makeDialog();
    QCOMPARE(dialog->LstBRW->item(0)->text(), QStringLiteral("Desk (Default)"));
    QVERIFY(!dialog->CmdBrowsePath->isEnabled());
    // existsResult false makes the program look missing, so selecting row 1 asks for a new path
    // and keeps Apply off.
    launcher.existsResult = false;
    dialog->LstBRW->setCurrentRow(1);
    QCOMPARE(prompter.messages.value(0), QStringLiteral("Change Path! /no/such/fox"));
    QVERIFY(dialog->LblBrowsePath->text().isEmpty());
    QVERIFY(!dialog->CmdApply->isEnabled());
    QVERIFY(dialog->CmdBrowsePath->isEnabled());

    dialogs.files = {QStringLiteral("/usr/bin/fox")};
    dialog->CmdBrowsePath->click();
    // The program chooser offers a single filter that matches any file.
    QCOMPARE(dialogs.fileRequests.at(0).nameFilters, QStringList{QStringLiteral("Programm (*)")});
    QVERIFY(dialog->CmdApply->isEnabled());
    dialog->CmdApply->click();
    QCOMPARE(catalogue->prefs.options.get(kOptBrowser), std::string("fox.brw"));
    QCOMPARE(catalogue->prefs.browser.program, std::string("/usr/bin/fox"));
    // Apply stores the definition's file name as the browser option and rewrites the program line
    // of the .brw file.
    QCOMPARE(readLines(brw), (std::optional<Lines>(Lines{"Fox", "/usr/bin/fox", "Fox"})));
  }
};

QTEST_MAIN(ConfigDialogTest)
#include "config_dialog_test.moc"
