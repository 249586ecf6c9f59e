// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's run: start-up on a data folder, captions, the close decision,
// autosave and the shutdown sequence.
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>

#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"
#include "platform/desktop/unix_signals.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Catalogue;
using mevro::DataFolder;
using mevro::test::ScriptedPrompter;
using mevro::test::TempDir;

namespace {

// A data folder with two Sections, settings and commands.
void writeFolder(const TempDir& dir, const std::string& options) {
  dir.write("Label.son", " 2\r\nLinks\r\n\xCC\xF3\xE7\xFB\xEA\xE0\r\n");  // Музыка
  // #News holds one record and #Work none, so Section 1 has three lines.
  dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n#Work\r\n");
  dir.write("Vkl2.raz", "#Rock\r\n");
  dir.write("mevro.ini", options);
  // A header line followed by two command entries, which fill the command combo box with two
  // items.
  dir.write("mevrocmd.ini", "commands\r\nxterm -e*1\r\nfirefox*2\r\n");
  std::string ru;
  // The Russian captions are written from russianLanguageFile, one CRLF-ended line each, under
  // language/.
  for (const auto& line : mevro::russianLanguageFile()) ru += line + "\r\n";
  dir.write("language/Russian.lng", ru);
}

// Starts from the default settings, overrides the given positions, and writes one entry per CRLF
// line. For example, {{kOptWindowWidth, "9000"}} gives the default file with only that line
// changed.
std::string optionsWith(std::initializer_list<std::pair<int, std::string>> changes) {
  mevro::Settings s = mevro::Settings::defaults();
  for (const auto& [pos, value] : changes) s.set(pos, value);
  std::string out;
  for (const auto& e : s.entries) out += e + "\r\n";
  return out;
}

// Writes the folder and opens the window but does not start it up, so each test calls startUp
// itself, after any setup it needs first.
struct Harness : mevro::test::WindowHarness {
  explicit Harness(const std::string& options) {
    writeFolder(dir, options);
    openWindow();
  }
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpBuildsTabsLoadsSectionOneAndAppliesSettings() {
    Harness h(optionsWith({{mevro::kOptDefaultCommand, "1"}}));
    h.window->startUp();
    const auto c = controlsOf(*h.window);
    QCOMPARE(c.TabS1->count(), 2);
    QCOMPARE(c.TabS1->tabText(1), QStringLiteral("Музыка"));
    QCOMPARE(h.catalogue->currentSection, 1);
    // Section 1 is held as its three lines: #News, the record and #Work.
    QCOMPARE(h.catalogue->section.size(), std::size_t{3});
    QCOMPARE(h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->count(), 2);
    QCOMPARE(h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->currentIndex(), 1);
    QCOMPARE(h.window->panel(3), QString());
    QVERIFY(h.prompter.messages.isEmpty());
    QCOMPARE(menusOf(*h.window).mnu1Exit->text(), QStringLiteral("Exit"));
    QCOMPARE(menusOf(*h.window).mnu1LeftSec->text(), QStringLiteral("Move Section <--"));
    // Start-up arms the autosave timer at 60000 ms.
    QVERIFY(h.window->autosaveTimer()->isActive());
    QCOMPARE(h.window->autosaveTimer()->interval(), 60000);
    // The first Subsection, which the list marks as current, shows its records.
    QCOMPARE(c.TV1->currentIndex().row(), 0);
    QCOMPARE(h.window->views().currentSubsectionPosition(), 1);
    QCOMPARE(c.LV1->model()->rowCount(), 1);
    QCOMPARE(h.window->panel(1), QStringLiteral("1 / 2"));
  }

  // Without Label.son and mevro.ini, start-up reports each read error in that order, with an empty
  // title, then goes on using fallbacks: tab text "111" and the default window width.
  void startUpReportsMissingFilesAndGoesOn() {
    Harness h(optionsWith({}));
    std::filesystem::remove(h.dir / "Label.son");
    std::filesystem::remove(h.dir / "mevro.ini");
    h.window->startUp();
    QCOMPARE(h.prompter.messages.size(), 2);
    QCOMPARE(h.prompter.messages[0], QString::fromStdString("Error read " + (h.dir / "Label.son").string()));
    QCOMPARE(h.prompter.messages[1], QString::fromStdString("Error read " + (h.dir / "mevro.ini").string()));
    QCOMPARE(h.prompter.titles[0], QString());
    QCOMPARE(controlsOf(*h.window).TabS1->tabText(0), QStringLiteral("111"));
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptWindowWidth), std::string("8340"));
  }

  void endingDuringStartUpWritesNothing() {
    Harness h(optionsWith({}));
    std::filesystem::remove(h.dir / "Label.son");
    std::filesystem::remove(h.dir / "mevro.ini");
    bool ended = false;
    // The first message ends the program from inside start-up. The flag keeps a later message from
    // calling shutDown again.
    h.prompter.onMessage = [&] {
      if (!ended) h.window->shutDown(false);
      ended = true;
    };
    h.window->startUp();
    QVERIFY(h.window->isShutDown());
    QVERIFY(!h.window->isStartedUp());
    QCOMPARE(h.prompter.messages.size(), 1);
    // Start-up stopped at the first error, so neither settings nor section.rin were written.
    QVERIFY(!std::filesystem::exists(h.dir / "mevro.ini"));
    QVERIFY(!std::filesystem::exists(h.dir / "section.rin"));
  }

  void languageFileGivesTheCaptionsWithTheirSuffixes() {
    Harness h(optionsWith({{mevro::kOptLanguage, "Russian.lng"}}));
    h.window->startUp();
    const auto m = menusOf(*h.window);
    QCOMPARE(m.mnu1Exit->text(), QStringLiteral("Выход"));
    QCOMPARE(m.mnu1RightSec->text(), QStringLiteral("Переместить раздел -->"));
    QCOMPARE(m.mnu1FindInFile->text(), QStringLiteral("Найти Url в файле (*.htm,*html)..."));
    QCOMPARE(m.mnuLVCopyUrlClipboard->text(), QStringLiteral("Копировать Url в буфер обмена"));
    QCOMPARE(controlsOf(*h.window).ChkSecretno->text(), QStringLiteral("Не секретный"));
    // Switching back to English only needs the option changed and loadLanguage called again on the
    // running window.
    h.catalogue->prefs.options.set(mevro::kOptLanguage, "English(Default)");
    h.window->loadLanguage();
    QCOMPARE(m.mnu1Exit->text(), QStringLiteral("Exit"));
    QCOMPARE(controlsOf(*h.window).ChkFindDescr->text(), QStringLiteral("Decription"));
  }

  void closeDecision_data() {
    QTest::addColumn<QString>("closeOption");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("exiting");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("ends");
    // Close option "1" always ends. Option "2" hides the window only when a tray exists, the
    // window is visible and not minimised, and the close does not come from Exit; each other row
    // ends.
    QTest::newRow("close button ends") << "1" << true << false << false << true;
    QTest::newRow("hide option hides the visible window") << "2" << true << false << false << false;
    QTest::newRow("hide option, Exit ends") << "2" << true << true << false << true;
    QTest::newRow("hide option, minimised ends") << "2" << true << false << true << true;
    QTest::newRow("hide option without a tray ends") << "2" << false << false << false << true;
  }

  void closeDecision() {
    QFETCH(QString, closeOption);
    QFETCH(bool, tray);
    QFETCH(bool, exiting);
    QFETCH(bool, minimised);
    QFETCH(bool, ends);
    Harness h(optionsWith({{mevro::kOptCloseButton, closeOption.toStdString()}}));
    h.window->setTrayAvailable(tray);
    h.window->startUp();
    h.window->show();
    if (minimised) h.window->setWindowState(Qt::WindowMinimized);
    if (exiting)
      h.window->exitProgram();
    else
      h.window->close();
    QCOMPARE(h.window->isShutDown(), ends);
    // The window ends up invisible in every row, whether it was hidden or shut down.
    QCOMPARE(h.window->isVisible(), false);
  }

  void autosaveWritesOnlyAModifiedSection() {
    Harness h(optionsWith({}));
    h.window->startUp();
    std::filesystem::remove(h.dir / "Vkl1.raz");
    // Vkl1.raz was removed and the Section is unmodified, so the autosave does not write it back.
    h.window->autosave();
    QVERIFY(!std::filesystem::exists(h.dir / "Vkl1.raz"));

    h.catalogue->section.change([](mevro::LineList& l) { l.push_back("#Added"); });
    h.window->refreshModifiedMark();
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    // A 10 ms interval lets the timer itself, rather than a direct call, do the write that clears
    // the mark.
    h.window->autosaveTimer()->setInterval(10);
    QTRY_VERIFY(std::filesystem::exists(h.dir / "Vkl1.raz"));
    QCOMPARE(h.window->panel(3), QString());
    QVERIFY(h.dir.read("Vkl1.raz").ends_with("#Added\r\n"));
  }

  void shutdownWritesSettingsAndTheModifiedSectionOnce() {
    Harness h(optionsWith({{mevro::kOptWindowWidth, "9000"}}));
    h.window->startUp();
    h.window->show();
    h.window->setWindowState(Qt::WindowMaximized);
    h.catalogue->section.change([](mevro::LineList& l) { l.push_back("#Late"); });
    h.window->shutDown();
    QVERIFY(h.dir.read("Vkl1.raz").ends_with("#Late\r\n"));
    // Every settings position is written back, the maximised state as "MAX" in the height entry,
    // and the width as given.
    const auto ini = mevro::readLines(h.dir / "mevro.ini").value();
    QCOMPARE(ini.size(), std::size_t{mevro::kOptionCount});
    QCOMPARE(ini[mevro::kOptWindowHeight], std::string("MAX"));
    QCOMPARE(ini[mevro::kOptWindowWidth], std::string("9000"));
    // A second shutdown (the end of the event loop after Exit) writes nothing again.
    std::filesystem::remove(h.dir / "mevro.ini");
    h.window->shutDown();
    QVERIFY(!std::filesystem::exists(h.dir / "mevro.ini"));
  }

  void terminationSignalRunsTheShutdown() {
    Harness h(optionsWith({}));
    mevro::platform::UnixSignals signals_;
    // The Unix signal source is wired to the window's shutdown, so a SIGTERM raised in this
    // process goes through the same path as Exit.
    mevro::gui::connectShutdownTriggers(*h.window, signals_);
    h.window->startUp();
    h.catalogue->section.change([](mevro::LineList& l) { l.push_back("#BeforeSigterm"); });
    std::raise(SIGTERM);
    // The signal reaches the window through the event loop, hence the polling wait.
    QTRY_VERIFY(h.window->isShutDown());
    QVERIFY(h.dir.read("Vkl1.raz").ends_with("#BeforeSigterm\r\n"));
  }

  void commandsWithoutAFeatureAreNotOffered() {
    Harness h(optionsWith({}));
    h.window->startUp();
    const auto m = menusOf(*h.window);
    // Built commands stay, in every place that offers them.
    for (QAction* a : {m.mnuLVAddUrl, m.mnuPopMenuAddUrl, m.nmu1New, m.mnu1Options, m.mnuToolsSecret, m.mnu1Exit})
      QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
    QVERIFY(controlsOf(*h.window).CmdAdd->isVisibleTo(h.window.get()));
    // A tray entry or button shows exactly when the command it forwards to does.
    QCOMPARE(m.mnuPopMenuAutoAddUrl->isVisible(), m.mnuLVAutoAddUrl->isVisible());
    QCOMPARE(controlsOf(*h.window).CmdAutoAddUrl->isVisibleTo(h.window.get()), m.mnuLVAutoAddUrl->isVisible());
    // A menu is shown exactly when one of its entries is.
    for (QMenu* menu : {m.mnu1, m.mnu1Exch, m.mnu1Config, m.mnu1View, m.mnuTools, m.mnu1Help}) {
      bool any = false;
      // Separators do not count, so a menu holding only separators is hidden.
      for (QAction* a : menu->actions()) any = any || (a->isVisible() && !a->isSeparator());
      QCOMPARE(menu->menuAction()->isVisible(), any);
    }
  }

  void trayMenuShowsTheChoiceOfTheDoubleClick() {
    // Tray double-click option "2" should be marked on the Add Url entry of the tray menu.
    Harness h(optionsWith({{mevro::kOptTrayDoubleClick, "2"}}));
    h.window->startUp();
    const auto m = menusOf(*h.window);
    // Sending aboutToShow runs the menu's refresh without opening the menu.
    emit m.mnuPopMenu->aboutToShow();
    QVERIFY(m.mnuPopMenuAddUrl->isChecked());
    QVERIFY(!m.mnuPopMenuShow->isChecked());
    QVERIFY(!m.mnuPopMenuAutoAddUrl->isChecked());
    QCOMPARE(m.mnuPopMenuShow->text(), QStringLiteral("Show"));
    h.window->show();
    emit m.mnuPopMenu->aboutToShow();
    // The Show entry reads Hide once the window is visible, because its text is set each time the
    // menu is about to show.
    QCOMPARE(m.mnuPopMenuShow->text(), QStringLiteral("Hide"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
