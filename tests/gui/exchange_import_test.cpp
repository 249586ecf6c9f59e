// SPDX-License-Identifier: GPL-3.0-or-later
// The Exchange commands that bring links in: the folder walk and the browser import run
// behind the progress window and add a Section; harvesting fills the chosen Subsection.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "core/storage/catalogue.h"
#include "gui/exchange/import_actions.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::gui::Command;
using mevro::gui::ImportActions;

namespace {

// Answers the choices as the test sets them; the separator dialog is filled and started.
class FakeChooser : public mevro::gui::ImportChooser {
 public:
  // Records the title and returns the folder the test set; an unset optional means no folder was
  // chosen.
  std::optional<QString> folder(QWidget*, const QString& title) override {
    titles << title;
    return chosenFolder;
  }
  std::optional<QString> file(QWidget*, const QString& title, const QString&) override {
    titles << title;
    return chosenFile;
  }
  // Keeps the offered labels for checking and always picks the first one.
  std::optional<int> profile(QWidget*, const QString&, const QStringList& labels) override {
    profileLabels = labels;
    return 0;
  }
  // Drives the separator dialog like a user: ".htm" in Combo2, Check1 ticked, then OK. It waits up
  // to 20 s for the dialog to hide before reading the example label.
  void runDialog(QDialog& dialog) override {
    dialog.show();
    dialog.findChild<QComboBox*>("Combo2")->setCurrentText(".htm");
    dialog.findChild<QCheckBox*>("Check1")->setChecked(true);
    dialog.findChild<QPushButton*>("CmdOK")->click();
    // QTRY keeps the event loop running, so the work started by OK can finish and hide the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
    example = dialog.findChild<QWidget*>("LblExample")->property("text").toString();
  }
  std::optional<QString> chosenFolder, chosenFile;
  QStringList titles, profileLabels;
  QString example;
};

// One Section "A" whose Subsection News holds a single record. The chooser is installed only after
// the window has started.
struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 1\r\nA\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://old*01-02-2003 04:05:06**old\r\n");
    openWindow();
    window->setTrayAvailable(false);
    start();
    actions().setChooser(&chooser);
  }
  ImportActions& actions() { return *window->findChild<ImportActions*>(); }
  QStringList tabTexts() {
    QStringList out;
    for (int i = 0; i < controlsOf(*window).TabS1->count(); ++i) out << controlsOf(*window).TabS1->tabText(i);
    return out;
  }
  // Runs a command and waits until its work has ended.
  bool runAndWait(Command command) {
    // The spy exists before the trigger, and the count check catches a finish emitted inside the
    // trigger. Otherwise it waits up to 30 s.
    QSignalSpy finished(&actions(), &ImportActions::workFinished);
    window->commands().trigger(command);
    return finished.count() > 0 || finished.wait(30000);
  }
  FakeChooser chooser;
  // Input files live in a folder of their own, away from the data folder.
  mevro::test::TempDir source{"mevro-gui-source"};
};

}  // namespace

class ExchangeImportTest : public QObject {
  Q_OBJECT

 private slots:
  // Two .url files, one of them in a subfolder, become a new Section named after the walked folder
  // "Fav". That Section becomes current (2) and the message reports 2 files read.
  void favoritesBecomeASectionBehindTheProgressWindow() {
    Harness h;
    h.source.write("Fav/a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    h.source.write("Fav/Sub/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
    h.chooser.chosenFolder = QString::fromStdString((h.source / "Fav").string());
    QSignalSpy finished(&h.actions(), &ImportActions::workFinished);
    h.window->commands().trigger(Command::LoadFromFavorites);
    // The window exists straight after the trigger, so the walk runs while the event loop
    // continues.
    QVERIFY(h.actions().progressWindow());  // shown while the walk runs
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    // The progress window is gone only after further turns of the event loop, hence QTRY.
    QTRY_VERIFY(!h.actions().progressWindow());
    QCOMPARE(h.chooser.titles, QStringList{"Load from Favorites"});
    QCOMPARE(h.tabTexts(), (QStringList{"A", "Fav"}));
    QCOMPARE(h.catalogue->currentSection, 2);
    QCOMPARE(h.prompter.messages, QStringList{"Read files: 2"});
    QCOMPARE(controlsOf(*h.window).TV1->model()->rowCount(), 2);

    // Links on files through a fixed entry of the submenu; nothing found adds nothing.
    h.prompter.messages.clear();
    QVERIFY(h.runAndWait(Command::CreateLinksXls));
    QCOMPARE(h.tabTexts(), (QStringList{"A", "Fav"}));
    QVERIFY(h.prompter.messages.isEmpty());
    // This input answers the extension prompt; the Section that is made takes its name from it:
    // "Links on *.url".
    h.prompter.inputs = {QStringLiteral("url")};
    QVERIFY(h.runAndWait(Command::CreateLinksOther));
    QCOMPARE(h.tabTexts(), (QStringList{"A", "Fav", "Links on *.url"}));
  }

  // The page holds two web links and one mailto link. After the confirmation names A\News\, the
  // three new records sit right below the header at rows 1 to 3, ahead of the old record. Example:
  // 1 header + 3 new + 1 old = 5 lines. Panel 3 shows "*" for the unsaved change.
  void harvestedAddressesGoToTheTopOfTheChosenSubsection() {
    Harness h;
    h.source.write("page.htm",
                   "<a href=\"http://one.example/\">1</a> <a href=\"https://two.example/\">2</a>\n"
                   "<a href=\"mailto:me@example.com\">me</a>\n");
    h.chooser.chosenFile = QString::fromStdString((h.source / "page.htm").string());
    // Choosing News as the target; without a chosen Subsection the harvest is refused, as the next
    // test shows.
    h.window->views().showSubsection(1);
    QVERIFY(h.runAndWait(Command::FindUrlInHtmlFiles));
    QCOMPARE(h.prompter.questions.size(), 1);
    QVERIFY(h.prompter.questions[0].startsWith("Data will be load in:\r\nA\\News\\"));
    QCOMPARE(h.prompter.messages, QStringList{"It Is Found Url:\r\nMail - 1\r\nUrl - 2"});
    const auto& lines = h.catalogue->section.lines();
    QCOMPARE(lines.size(), std::size_t{5});
    QVERIFY(lines[1].starts_with("mailto:me@example.com*"));
    QVERIFY(lines[3].starts_with("https://two.example/*"));
    QVERIFY(lines[4].starts_with("http://old*"));
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    QCOMPARE(controlsOf(*h.window).LV1->model()->rowCount(), 4);

    // A plain-text address goes through the separator dialog and lands at row 1 again, above the
    // earlier harvest.
    h.source.write("list.txt", "see http://x.example/doc.htm here\nnothing\n");
    h.chooser.chosenFile = QString::fromStdString((h.source / "list.txt").string());
    QVERIFY(h.runAndWait(Command::FindUrlInAllFiles));
    QCOMPARE(h.chooser.example, QStringLiteral("It Is Found Url: - 1"));
    QVERIFY(h.catalogue->section.lines()[1].starts_with("http://x.example/doc.htm*"));
  }

  // After the refill no Subsection is current (position 0), so both commands refuse before any
  // question, file choice or progress window.
  void aHarvestWithoutAChosenSubsectionIsRefused() {
    Harness h;
    h.source.write("page.htm", "<a href=\"http://one.example/\">1</a>\n");
    h.chooser.chosenFile = QString::fromStdString((h.source / "page.htm").string());
    h.window->views().refillSubsections();
    QCOMPARE(h.window->views().currentSubsectionPosition(), 0);
    const auto before = h.catalogue->section.lines();
    for (const Command command : {Command::FindUrlInHtmlFiles, Command::FindUrlInAllFiles}) {
      h.prompter.messages.clear();
      h.window->commands().trigger(command);
      QCOMPARE(h.prompter.messages, QStringList{"Choose the Subsection the addresses go into first."});
    }
    QVERIFY(h.prompter.questions.isEmpty());
    QVERIFY(h.chooser.titles.isEmpty());
    QVERIFY(!h.actions().progressWindow());
    QVERIFY(h.catalogue->section.lines() == before);
    QVERIFY(!h.catalogue->section.modified());
  }

  // 200000 links keep the harvest running long enough for Cancel to arrive mid-way; the count
  // label starts at "0 %". After Cancel no line is inserted and no message appears.
  void cancelStopsAPageHarvestAndInsertsNothing() {
    Harness h;
    std::string page;
    for (int i = 0; i < 200000; ++i) page += "<a href=\"http://n" + std::to_string(i) + ".example/\">x</a>\n";
    h.source.write("big.htm", page);
    h.chooser.chosenFile = QString::fromStdString((h.source / "big.htm").string());
    h.window->views().showSubsection(1);
    const auto before = h.catalogue->section.lines();
    QSignalSpy finished(&h.actions(), &ImportActions::workFinished);
    h.window->commands().trigger(Command::FindUrlInHtmlFiles);
    auto* progress = h.actions().progressWindow();
    QVERIFY(progress);
    QCOMPARE(progress->findChild<QLabel*>("LblCount")->text(), QStringLiteral("0 %"));
    progress->findChild<QPushButton*>("CmdCancel")->click();
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    QTRY_VERIFY(!h.actions().progressWindow());
    QVERIFY(h.catalogue->section.lines() == before);
    QVERIFY(!h.catalogue->section.modified());
    QVERIFY(h.prompter.messages.isEmpty());
  }

  // A fake home holds a Chromium "Default" profile with one bookmark. The profile is listed with
  // "(default)", but the new Section's name drops that mark.
  void browserProfilesAreListedAndOneBecomesASection() {
    Harness h;
    h.source.write("home/.config/chromium/Default/Bookmarks",
                   "{\"roots\": {\"bookmark_bar\": {\"name\": \"Bookmarks bar\", \"type\": \"folder\", \"children\": ["
                   "{\"name\": \"Paper\", \"type\": \"url\", \"url\": \"https://paper.example/\", "
                   "\"date_added\": \"13268232000000000\"}]}}, \"version\": 1}");
    // The profile search looks in the fake home instead of the real one.
    h.actions().setProfileHome(QString::fromStdString((h.source / "home").string()));
    QVERIFY(h.runAndWait(Command::LoadFromBrowser));
    QCOMPARE(h.chooser.profileLabels, QStringList{"Chromium - Default (default)"});
    QCOMPARE(h.tabTexts(), (QStringList{"A", "Chromium - Default"}));
    QCOMPARE(h.prompter.messages, QStringList{"Bookmarks read: 1"});
  }
};

QTEST_MAIN(ExchangeImportTest)
#include "exchange_import_test.moc"
