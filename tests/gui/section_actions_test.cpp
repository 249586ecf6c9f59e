// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's Subsection and Section commands: menus and buttons ask, the catalogue
// changes, and the tabs and lists follow.
#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "core/storage/catalogue.h"
#include "gui/editing/copy_subsection_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/section_actions.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Catalogue;
using mevro::DataFolder;
using mevro::test::ScriptedPrompter;
using mevro::test::TempDir;

namespace {

// Builds a data folder with Sections A, B and C in Label.son and one .raz file for each, whose "#"
// lines are the Subsections: News (holding one record) and Work, then Rock, then Jazz and Blues.
// It then opens and starts the window.
struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 3\r\nA\r\nB\r\nC\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a*01-02-2003 04:05:06**A\r\n#Work\r\n");
    dir.write("Vkl2.raz", "#Rock\r\n");
    dir.write("Vkl3.raz", "#Jazz\r\n#Blues\r\n");
    openWindow();
    window->setTrayAvailable(false);
    start();
  }
  // Both lookups dereference the first child of that type without a check, so every test relies on
  // the started window owning one.
  mevro::gui::CatalogueViews& views() { return *window->findChild<mevro::gui::CatalogueViews*>(); }
  mevro::gui::SectionActions& actions() { return *window->findChild<mevro::gui::SectionActions*>(); }
  QTabBar& tabs() { return *controlsOf(*window).TabS1; }
  // Captions are read in tab order, so one comparison checks the names and their order together.
  QStringList tabTexts() {
    QStringList out;
    for (int i = 0; i < tabs().count(); ++i) out << tabs().tabText(i);
    return out;
  }
  int subsectionRows() { return controlsOf(*window).TV1->model()->rowCount(); }
};

}  // namespace

class SectionActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void sectionCommandsKeepTabsAndShownSectionInStep() {
    Harness h;
    const auto m = menusOf(*h.window);
    // Sections are numbered from 1 but tabs from 0: C, Section 3 on tab 2, moves left to Section 2
    // on tab 1 and stays the Section that is shown.
    h.views().selectSection(3);
    m.mnu1LeftSec->trigger();
    QCOMPARE(h.tabTexts(), (QStringList{"A", "C", "B"}));
    QCOMPARE(h.tabs().currentIndex(), 1);
    QCOMPARE(h.catalogue->currentSection, 2);
    QCOMPARE(h.subsectionRows(), 2);  // Jazz and Blues still shown
    // In the middle of three, the moved Section can still go either way, so both move commands
    // stay enabled.
    QVERIFY(m.mnu1LeftSec->isEnabled() && m.mnu1RightSec->isEnabled());

    // The queued input answers the name prompt. The proposal counts on from the three existing
    // Sections, and the new Section is appended last, which disables moving right.
    h.prompter.inputs.push_back(QStringLiteral("New one"));
    m.nmu1New->trigger();
    QCOMPARE(h.prompter.proposals.last(), QStringLiteral("Section - 4"));
    QCOMPARE(h.tabTexts(), (QStringList{"A", "C", "B", "New one"}));
    QCOMPARE(h.tabs().currentIndex(), 3);
    QVERIFY(!m.mnu1RightSec->isEnabled());
    QCOMPARE(h.subsectionRows(), 1);  // Temp

    h.prompter.inputs.push_back(QStringLiteral("Renamed"));
    m.mnu1EditSec->trigger();
    QCOMPARE(h.tabs().tabText(3), QStringLiteral("Renamed"));

    // A declined confirmation removes nothing and shows no message, so after the accepted one the
    // message list holds a single entry and the first Section is shown again.
    h.prompter.answers = {false};
    m.mnu1DelSec->trigger();
    QCOMPARE(h.tabs().count(), 4);
    h.prompter.answers = {true};
    m.mnu1DelSec->trigger();
    QCOMPARE(h.prompter.questions.last(), QStringLiteral("Are you sure you want to Delete?\r\nRenamed"));
    QCOMPARE(h.tabTexts(), (QStringList{"A", "C", "B"}));
    QCOMPARE(h.tabs().currentIndex(), 0);
    QCOMPARE(h.catalogue->currentSection, 1);
    QCOMPARE(h.prompter.messages, QStringList{QStringLiteral("Section removed!")});
  }

  void aDeleteThatIsDoneShowsTheUnreadableSectionShownAfterwardsOnceAsAWarning() {
    Harness h;
    h.views().selectSection(2);
    // Section A's file becomes a directory, so reading it fails when A is shown after B is
    // deleted.
    std::filesystem::remove(h.dir.path() / "Vkl1.raz");
    std::filesystem::create_directory(h.dir.path() / "Vkl1.raz");
    h.prompter.answers = {true};
    menusOf(*h.window).mnu1DelSec->trigger();
    QCOMPARE(h.tabTexts(), (QStringList{"A", "C"}));
    QCOMPARE(h.catalogue->currentSection, 1);
    QCOMPARE(h.subsectionRows(), 0);
    // The removal is still reported first, then exactly one read error follows as a warning, and
    // A's Subsection list is left empty.
    QCOMPARE(h.prompter.messages.size(), 2);
    QCOMPARE(h.prompter.messages[0], QStringLiteral("Section removed!"));
    QVERIFY2(h.prompter.messages[1].startsWith(QStringLiteral("Error read")), qPrintable(h.prompter.messages[1]));
    QCOMPARE(h.prompter.icons[1], QMessageBox::Warning);
  }

  void subsectionCommandsRefillTheList() {
    Harness h;
    const auto m = menusOf(*h.window);
    h.prompter.inputs.push_back(QStringLiteral("Fresh"));
    QTest::mouseClick(controlsOf(*h.window).CmdAddSubSec, Qt::LeftButton);
    // A third Subsection is listed, and the proposed name counts on from News and Work.
    QCOMPARE(h.subsectionRows(), 3);
    QCOMPARE(h.prompter.proposals.last(), QStringLiteral("Subsection - 3"));

    h.views().showSubsection(3);
    h.prompter.answers = {true};
    m.mnuTVDel->trigger();
    QCOMPARE(h.subsectionRows(), 2);
    // Deleting the new Subsection leaves the file on disk byte for byte as it started, CRLF
    // endings included.
    QCOMPARE(h.dir.read("Vkl1.raz"), std::string("#News\r\nhttp://a*01-02-2003 04:05:06**A\r\n#Work\r\n"));

    h.views().showSubsection(1);
    h.prompter.inputs.push_back(QStringLiteral("Headlines"));
    QTest::mouseClick(controlsOf(*h.window).CmdEditSubSec, Qt::LeftButton);
    QCOMPARE(controlsOf(*h.window).TV1->model()->index(0, 0).data().toString(), QStringLiteral("Headlines"));
    // Positions count from 1 while rows count from 0: the renamed News is row 0 and remains
    // position 1.
    QCOMPARE(h.views().currentSubsectionPosition(), 1);
  }

  void theTransferDialogEndsWhenAnotherSectionIsShown() {
    Harness h;
    h.views().showSubsection(1);
    menusOf(*h.window).mnuTVCutSec->trigger();
    // QPointer goes null once the dialog is destroyed, which may happen only after the event loop
    // runs, hence QTRY_VERIFY below. The list offers two of the three Sections.
    QPointer<mevro::gui::CopySubsectionDialog> dialog = h.actions().transferDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->sectionList()->count(), 2);
    h.views().selectSection(2);
    QTRY_VERIFY(dialog.isNull());
    // Showing another Section ended the dialog without moving anything into Section 2's file.
    QCOMPARE(h.dir.read("Vkl2.raz"), std::string("#Rock\r\n"));
  }
};

QTEST_MAIN(SectionActionsTest)
#include "section_actions_test.moc"
