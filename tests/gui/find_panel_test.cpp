// SPDX-License-Identifier: GPL-3.0-or-later
// The Find panel in the window: one match per press shown in both lists, Enter in the
// text box, the walk over the tabs (locked Sections skipped and named, a Section that
// cannot be saved stops it), duplicate removal, and showing the panel.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>

#include "gui/exchange/find_panel_widget.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/find_actions.h"
#include "gui/mainwindow/main_window.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

namespace {

// The text the prompter receives when a search runs out of matches; the tests compare
// prompter.messages against it to tell that a walk reached its end.
const QString kFinished = QString::fromUtf8("Поиск завершен");

// Four Sections: Section 1 has "wiki" only in a description, Section 2 has it in a URL but is
// locked, Section 3 has it in the URL of the second record of its second Subsection, and Section 4
// has no match. A search for "wiki" in URLs therefore has exactly one match it may show.
struct Harness : mevro::test::WindowHarness {
  Harness() {
    // Label.son starts with the Section count, " 4", then one name per line, so Section 2 is named
    // "Two".
    dir.write("Label.son", " 4\r\nOne\r\nTwo\r\nThree\r\nFour\r\n");
    dir.write("Vkl1.raz", "#A\r\nhttp://a.org*01-01-2020 10:00:00**wiki in the description\r\n");
    dir.write("Vkl2.raz", "#Locked\r\nhttp://wiki.locked*01-01-2020 10:00:00**x\r\n");
    dir.write("Vkl3.raz",
              "#C1\r\nhttp://c.org*01-01-2020 10:00:00**c\r\n#C2\r\nhttp://x.org*01-01-2020 10:00:00**x\r\n"
              "http://en.wiki.org*01-01-2020 10:00:00**w\r\n");
    dir.write("Vkl4.raz", "#D\r\nhttp://d.org*01-01-2020 10:00:00**d\r\n");
    openWindow();
    start();
    // One flag per Section, in order: only the second is set, which locks Section 2 so the walk
    // must skip it.
    catalogue->tabs.setProtectionFlags({"0", "1", "0", "0"});
    // With descriptions unticked, Section 1's "wiki in the description" no longer matches, so the
    // first match is the one in Section 3.
    c().ChkFindDescr->setChecked(false);
  }
  // Built again on each call from the window, so it always reflects the window's current widgets.
  mevro::test::WindowControls c() const { return mevro::test::controlsOf(*window); }
  mevro::gui::CatalogueViews& views() { return window->views(); }
  mevro::gui::FindActions& find() { return *window->findChild<mevro::gui::FindActions*>(); }
  // Enter in the text box, then wait for the press (and its walk) to end.
  void pressEnter() {
    // The spy is created before the key is sent, so a press that ends at once is still counted.
    QSignalSpy ended(&find(), &mevro::gui::FindActions::searchEnded);
    QTest::keyClick(c().TxtFind, Qt::Key_Return);
    // A count of 1 covers a search that ended inside keyClick; otherwise the walk continues in the
    // event loop and we wait up to 5 s for it.
    QVERIFY(ended.count() == 1 || ended.wait(5000));
  }
  // Converts the zero-based current row to the one-based position the panels and status bar use;
  // an invalid index gives 0.
  int shownRow() { return c().LV1->currentIndex().row() + 1; }
};

}  // namespace

class FindPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void scopeAllWalksTheTabsSkippingTheLockedOneAndShowsTheMatch() {
    Harness h;
    // Counts Section loads, so the test can tell which Sections the walk actually opened.
    QSignalSpy loads(h.window.get(), &mevro::gui::MainWindow::sectionLoaded);
    h.c().TxtFind->setText(QStringLiteral("WIKI"));
    h.pressEnter();
    // Only the Section that holds the match is loaded.
    QCOMPARE(loads.count(), 1);
    // Sections are numbered from 1 and tabs from 0, so Section 3 is tab index 2.
    QCOMPARE(h.catalogue->currentSection, 3);
    QCOMPARE(h.c().TabS1->currentIndex(), 2);
    // "#C2" is the second Subsection of Section 3, and en.wiki.org follows x.org in it, so the
    // match sits at Subsection 2, row 2.
    QCOMPARE(h.views().currentSubsectionPosition(), 2);
    QCOMPARE(h.shownRow(), 2);
    QCOMPARE(h.window->panel(5), QStringLiteral("http://en.wiki.org"));
    // Focus is only checked when the window is active; an inactive window cannot give its list the
    // focus.
    QVERIFY(h.c().LV1->hasFocus() || !h.window->isActiveWindow());
    // The skipped locked Section is named by its position and name from Label.son: 2 "Two".
    QVERIFY(h.window->statusBar()->currentMessage().contains(QStringLiteral("2 \"Two\"")));
    QVERIFY(h.prompter.messages.isEmpty());

    // The next press goes on through Section 4 to the end of the search; the match stays shown.
    h.pressEnter();
    // Section 4 holds no match, so the second press ends the search. The current Section stays 3
    // and the load count stays 1, so Section 4 was searched without being loaded.
    QCOMPARE(h.prompter.messages, QStringList{kFinished});
    QCOMPARE(h.catalogue->currentSection, 3);
    QCOMPARE(loads.count(), 1);
  }

  void escapeStopsAWalkBetweenSectionsAndTheBusyCursorGoes() {
    Harness h;
    h.c().TxtFind->setText(QStringLiteral("WIKI"));
    QSignalSpy ended(&h.find(), &mevro::gui::FindActions::searchEnded);
    QTest::keyClick(h.c().TxtFind, Qt::Key_Return);
    // Right after the key the walk is still running in the event loop, so Escape arrives between
    // Sections.
    QVERIFY(h.find().searching());
    // The busy cursor is set while the walk runs and must be removed when Escape stops it.
    QVERIFY(QApplication::overrideCursor());
    QTest::keyClick(h.c().TxtFind, Qt::Key_Escape);
    QVERIFY(ended.wait(5000));
    // The walk was stopped before it reached Section 3, so Section 1 stays current.
    QCOMPARE(h.catalogue->currentSection, 1);
    QVERIFY(h.window->statusBar()->currentMessage().contains(QStringLiteral("stopped")));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(h.prompter.messages.isEmpty());
  }

  void eachPressShowsTheNextMatchAndAChangeStartsAgain() {
    Harness h;
    // On screen, the focus arriving on the URL list makes its first row current by itself.
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // The scope is limited to the current Section, so only Section 3's three ".org" records are
    // visited: c.org (1,1), x.org (2,1), en.wiki.org (2,2).
    h.c().OptFindSector->setChecked(true);
    h.views().selectSection(3);
    h.c().ChkFindDescr->setChecked(true);
    h.c().TxtFind->setText(QStringLiteral(".org"));
    std::vector<std::pair<int, int>> shown;
    QStringList rowPanels;
    for (int i = 0; i < 3; ++i) {
      h.pressEnter();
      shown.emplace_back(h.views().currentSubsectionPosition(), h.shownRow());
      // Panel 2 shows the current row over the row count: "1 : 1" in the one-record Subsection 1,
      // then "1 : 2" and "2 : 2" in Subsection 2.
      rowPanels << h.window->panel(2);
    }
    QCOMPARE(shown, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}}));
    QCOMPARE(rowPanels, (QStringList{QStringLiteral("1 : 1"), QStringLiteral("1 : 2"), QStringLiteral("2 : 2")}));
    // A fourth press finds nothing after (2,2), so the search ends.
    h.pressEnter();
    QCOMPARE(h.prompter.messages, QStringList{kFinished});
    // A changed text starts from the top again.
    h.pressEnter();
    // After the end, the next press starts again at the first match, c.org in row 1.
    QCOMPARE(h.shownRow(), 1);
    h.pressEnter();
    h.c().TxtFind->setText(QStringLiteral("x.org"));
    // "x.org" matches only the first record of Subsection 2, so the search lands on (2,1).
    h.pressEnter();
    QCOMPARE(h.views().currentSubsectionPosition(), 2);
    QCOMPARE(h.shownRow(), 1);

    // No field ticked: the search ends at once.
    h.prompter.messages.clear();
    // With every field unticked, no record can match, so a single press reports the end.
    for (QCheckBox* box : {h.c().ChkFindUrl, h.c().ChkFindDescr, h.c().ChkFindDate, h.c().ChkFindPicture})
      box->setChecked(false);
    h.pressEnter();
    QCOMPARE(h.prompter.messages, QStringList{kFinished});
  }

  void aSectionThatCannotBeSavedStopsTheWalkAndKeepsItsChanges() {
    Harness h;
    // Adding a line leaves the loaded Section 1 modified, so leaving it forces a save.
    h.catalogue->section.change([](mevro::LineList& l) { l.push_back("http://new*d**n"); });
    std::filesystem::remove(h.dir / "Vkl1.raz");
    // Replacing the file with a directory makes that save fail.
    std::filesystem::create_directory(h.dir / "Vkl1.raz");
    // "en.wiki" is only in Section 3, so the walk has to leave Section 1 and try to save it first.
    h.c().TxtFind->setText(QStringLiteral("en.wiki"));
    h.pressEnter();
    QCOMPARE(h.catalogue->currentSection, 1);
    QCOMPARE(h.prompter.messages.size(), 1);
    QVERIFY(h.prompter.messages[0].startsWith(QStringLiteral("Error write ")));
    // The failed save leaves the edit in memory: Section 1 stays modified, and the added line is
    // still its last one.
    QVERIFY(h.catalogue->section.modified());
    QCOMPARE(h.catalogue->section.lines().back(), std::string_view("http://new*d**n"));
    QVERIFY(!h.find().searching());
  }

  void duplicateRemovalKeepsTheUpperRowAndSaysSo() {
    Harness h;
    h.dir.write("Vkl4.raz", "#D\r\nhttp://d.org*1**first\r\nhttp://D.org*2**case\r\nhttp://d.org*3**second\r\n");
    h.views().selectSection(4);
    h.views().showSubsection(1);
    h.c().CmdDelDublikat->click();
    QCOMPARE(h.prompter.messages, QStringList{QStringLiteral("Check is finished")});
    QCOMPARE(h.views().rowCount(), 2);
    // "0 : 2" means no current row out of two, which is also why CmdDel is disabled.
    QCOMPARE(h.window->panel(2), QStringLiteral("0 : 2"));
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    QVERIFY(!h.c().CmdDel->isEnabled());
  }

  void theMenuShowsThePanelWithTheFocusInItsTextAndWritesSetting19() {
    Harness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // Setting 19 is "1" in a fresh folder: the panel shows from the start.
    QVERIFY(!h.c().FrameFindsPanel->isHidden());
    // The menu entry's check mark follows the panel's visibility in each state.
    QVERIFY(menusOf(*h.window).mnu1ViewFindsPanel->isChecked());
    h.c().CmdShowFind->click();
    QVERIFY(h.c().FrameFindsPanel->isHidden());
    QVERIFY(!menusOf(*h.window).mnu1ViewFindsPanel->isChecked());
    // Hiding the panel writes "2" to the find-panel setting, and showing it again writes "1".
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptFindPanel), std::string("2"));
    h.window->commands().trigger(mevro::gui::Command::FindPanel);
    QVERIFY(!h.c().FrameFindsPanel->isHidden());
    QVERIFY(menusOf(*h.window).mnu1ViewFindsPanel->isChecked());
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptFindPanel), std::string("1"));
    // The focus arrives only after events are processed, so the check is retried.
    QTRY_VERIFY(h.c().TxtFind->hasFocus());
  }
};

QTEST_MAIN(FindPanelTest)
#include "find_panel_test.moc"
