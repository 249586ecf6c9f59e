// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue views on screen: Subsection list, URL list, status panels, sorting,
// tab changes, Delete with its questions, and the drag-and-drop moves.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "core/storage/catalogue.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/url_list_model.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Catalogue;
using mevro::DataFolder;
using mevro::test::ScriptedPrompter;
using mevro::test::TempDir;

namespace {

// Each record is address*date*picture*title. kA and kB name pictures under image/. kC has no
// picture, and its title keeps its inner star: "Gamma*star".
const char* const kA = "http://a*01-01-2020 10:00:00*a.jpg*Alpha";
const char* const kB = "http://b*01-02-2020 10:00:00*b.jpg*Beta";
const char* const kC = "http://c*01-03-2020 10:00:00**Gamma*star";

// Section 1 holds four Subsection headers: News, Work, a second News and Broken. The two News
// headers hold A, B and D between them. Broken holds A, an unsplittable line, then B. Section 2
// holds only "#Far". The two picture files exist so that Delete has files to remove.
struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 2\r\nLinks\r\nOther\r\n");
    dir.write("Vkl1.raz", std::string("#News\r\n") + kA + "\r\n" + kB + "\r\n#Work\r\n" + kC +
                              "\r\n#News\r\nhttp://d*01-04-2020 10:00:00**Delta\r\n#Broken\r\n" + kA +
                              "\r\nno stars here\r\n" + kB + "\r\n");
    dir.write("Vkl2.raz", "#Far\r\n");
    dir.write("image/a.jpg", "not really a picture");
    dir.write("image/b.jpg", "not really a picture");
    openWindow();
    start();
  }
  mevro::gui::CatalogueViews& views() { return window->views(); }
  mevro::test::WindowControls c() const { return mevro::test::controlsOf(*window); }
  QString panel(int n) { return window->panel(n); }
  // Reads the text the URL list model shows for one cell.
  QString cell(int row, int column) { return views().urlModel()->index(row, column).data().toString(); }
  // Selects each given row whole, then makes the first one current without changing the selection.
  // It then emits clicked for that row, so the views update as after a mouse click.
  void select(std::initializer_list<int> rows) {
    auto* lv = c().LV1;
    lv->clearSelection();
    for (int r : rows)
      lv->selectionModel()->select(views().urlModel()->index(r, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    lv->selectionModel()->setCurrentIndex(views().urlModel()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    lv->clicked(views().urlModel()->index(*rows.begin(), 0));
  }
};

}  // namespace

class CatalogueViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // The first panel shows position / count: "0 / 4" means none of the four Subsections is shown. A
  // click on the first News gathers every News header, giving A, B and the later D. The second
  // panel shows chosen row : row count, with 0 while no record is chosen.
  void subsectionClickShowsRecordsOfEverySameNamedSubsection() {
    Harness h;
    // A Section just loaded shows no Subsection until one is chosen.
    h.views().refillSubsections();
    QCOMPARE(h.c().TV1->model()->rowCount(), 4);
    QCOMPARE(h.panel(1), QStringLiteral("0 / 4"));
    QCOMPARE(h.views().rowCount(), 0);

    // A click on TV1 (the mouse goes down on the list first).
    const QRect item = h.c().TV1->visualRect(h.c().TV1->model()->index(0, 0));
    QTest::mouseClick(h.c().TV1->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(h.views().currentSubsectionPosition(), 1);
    QCOMPARE(h.views().rowCount(), 3);
    QCOMPARE(h.cell(2, 1), QStringLiteral("Delta"));
    QCOMPARE(h.panel(1), QStringLiteral("1 / 4"));
    QCOMPARE(h.panel(2), QStringLiteral("0 : 3"));
    QVERIFY(h.c().CmdDelSubSec->isEnabled());
    QVERIFY(!h.c().CmdEdit->isEnabled());

    // Column 1 is the title, stars and all, and column 2 is the date.
    h.views().showSubsection(2);
    QCOMPARE(h.cell(0, 1), QStringLiteral("Gamma*star"));
    QCOMPARE(h.cell(0, 2), QStringLiteral("01-03-2020 10:00:00"));
    QCOMPARE(h.panel(1), QStringLiteral("2 / 4"));

    // A line that cannot be split ends the list; the status texts stay as they were.
    h.views().showSubsection(4);
    // Broken gives only A. The line without stars stops the list, so the B after it is never
    // shown.
    QCOMPARE(h.views().rowCount(), 1);
    QCOMPARE(h.panel(1), QStringLiteral("2 / 4"));
  }

  void recordClickShowsDetailsAndEnablesTheButtons() {
    Harness h;
    h.views().showSubsection(1);
    // Row 1 is B. The second panel counts from 1, giving "2 : 3". Panel 4 gets the date, panel 5
    // the address, and TxtOp the title.
    h.select({1});
    QCOMPARE(h.panel(2), QStringLiteral("2 : 3"));
    QCOMPARE(h.panel(4), QStringLiteral("01-02-2020 10:00:00"));
    QCOMPARE(h.panel(5), QStringLiteral("http://b"));
    QCOMPARE(h.window->findChild<QLineEdit*>(QStringLiteral("TxtOp"))->text(), QStringLiteral("Beta"));
    for (auto* b : {h.c().CmdCopy, h.c().CmdCut, h.c().CmdEdit, h.c().CmdDel}) QVERIFY(b->isEnabled());
    QCOMPARE(h.views().selectedRecord()->address, std::string("http://b"));
  }

  void sortingFollowsTheUsersLocale() {
    // ё sorts with е, not before а as its code-page byte would put it; case is ignored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    mevro::gui::UrlListModel model;
    std::vector<mevro::RecordRow> rows;
    for (const char* address : {"\xFF", "\xB8\xE6", "\xC5\xE7", "\xE0", "\xE5\xE6"})  // я ёж Ез а еж
      rows.push_back({mevro::UrlRecord{address, "", "", ""}, 0});
    model.setRows(std::move(rows));
    model.sort(0, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < model.rowCount(); ++r) order << model.index(r, 0).data().toString();
    QLocale::setDefault(saved);
    QCOMPARE(order.first(), QStringLiteral("а"));
    QCOMPARE(order.last(), QStringLiteral("я"));
    QVERIFY(order.indexOf(QStringLiteral("ёж")) > order.indexOf(QStringLiteral("еж")));
    QVERIFY(order.indexOf(QStringLiteral("ёж")) < order.indexOf(QStringLiteral("Ез")));
  }

  // Clicking a column header first sorts it descending: a, b, d gives d on top. A second sort of
  // the same column goes ascending. A column sorted for the first time starts descending again:
  // Alpha, Beta, Delta gives Delta on top.
  void headerClicksSortDescendingFirstPerColumn() {
    Harness h;
    h.views().showSubsection(1);
    auto* header = h.c().LV1->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QCOMPARE(h.cell(0, 0), QStringLiteral("http://d"));
    h.views().sortColumn(0);
    QCOMPARE(h.cell(0, 0), QStringLiteral("http://a"));
    h.views().sortColumn(1);  // a fresh column starts descending again
    QCOMPARE(h.cell(0, 1), QStringLiteral("Delta"));
    h.views().sortColumn(0);  // column 1 remembers it sorted ascending last
    QCOMPARE(h.cell(0, 0), QStringLiteral("http://d"));
    QCOMPARE(h.catalogue->section.lines()[1], std::string(kA));  // only the view is reordered
  }

  // One record asks two questions: delete, naming the address, then delete the picture, naming its
  // file. Two yes answers remove the row and image/a.jpg. The list drops from 3 to 2 rows, no
  // record stays chosen, and the modified mark "*" appears.
  void deleteOneRecordAsksTwiceAndRemovesThePictureOnYes() {
    Harness h;
    h.views().showSubsection(1);
    h.select({0});
    h.prompter.answers = {true, true};
    QTest::keyClick(h.c().LV1, Qt::Key_Delete);
    QCOMPARE(h.prompter.questions.size(), 2);
    QCOMPARE(h.prompter.questions[0], QStringLiteral("Are you sure you want to Delete?\nhttp://a"));
    QVERIFY(h.prompter.questions[1].startsWith(QStringLiteral("Delete picture?")));
    QVERIFY(h.prompter.questions[1].endsWith(QStringLiteral("a.jpg")));
    QVERIFY(!std::filesystem::exists(h.dir / "image/a.jpg"));
    QCOMPARE(h.views().rowCount(), 2);
    QCOMPARE(h.panel(2), QStringLiteral("0 : 2"));
    QCOMPARE(h.panel(3), QStringLiteral("*"));
    QVERIFY(!h.c().CmdDel->isEnabled());
    // The identical record of another Subsection stays; the picture it shares went on Yes.
    QCOMPARE(std::count(h.catalogue->section.lines().begin(), h.catalogue->section.lines().end(), std::string(kA)), 1);
  }

  void deleteAnsweredNoChangesNothingAndSeveralRowsSkipThePictureQuestion() {
    Harness h;
    h.views().showSubsection(1);
    h.select({0, 1});
    // Several rows get one question ending in the row count. A No leaves all three rows and no
    // mark.
    h.prompter.answers = {false};
    menusOf(*h.window).mnuLVDeleteUrl->trigger();
    QCOMPARE(h.prompter.questions.size(), 1);
    QVERIFY(h.prompter.questions[0].endsWith(QStringLiteral("\n2 records")));
    QCOMPARE(h.views().rowCount(), 3);
    QCOMPARE(h.panel(3), QString());

    h.select({0, 1});
    menusOf(*h.window).mnuLVDeleteUrl->trigger();
    // Only one more question was asked, since several rows skip the picture question. Both rows
    // and both pictures went, leaving D.
    QCOMPARE(h.prompter.questions.size(), 2);
    QCOMPARE(h.views().rowCount(), 1);
    QVERIFY(!std::filesystem::exists(h.dir / "image/a.jpg"));
    QVERIFY(!std::filesystem::exists(h.dir / "image/b.jpg"));
  }

  // Moving to tab 1 makes Section 2 current. Section 1 was not modified, so its file stays byte
  // for byte as it was. Section 2 is the last tab, so it can move left but not right.
  void tabChangeWritesOnlyAModifiedSection() {
    Harness h;
    const std::string before = h.dir.read("Vkl1.raz");
    h.c().TabS1->setCurrentIndex(1);
    QCOMPARE(h.catalogue->currentSection, 2);
    QCOMPARE(h.dir.read("Vkl1.raz"), before);
    QCOMPARE(h.c().TV1->model()->rowCount(), 1);
    QVERIFY(!menusOf(*h.window).mnu1RightSec->isEnabled());
    QVERIFY(menusOf(*h.window).mnu1LeftSec->isEnabled());

    h.views().showSubsection(1);
    // Changing Section 2 and going back writes Vkl2.raz with CRLF lines and clears the mark.
    // Section 1 comes back with no Subsection shown: "0 / 4".
    h.catalogue->section.change([](mevro::LineList& l) { l.push_back("http://z*d**z"); });
    h.views().selectSection(1);
    QCOMPARE(h.dir.read("Vkl2.raz"), std::string("#Far\r\nhttp://z*d**z\r\n"));
    QCOMPARE(h.panel(1), QStringLiteral("0 / 4"));
    QCOMPARE(h.panel(3), QString());

    // A Section whose changes cannot be written stays current, tab included.
    h.catalogue->section.change([](mevro::LineList& l) { l.push_back("http://y*d**y"); });
    // A directory in the place of Vkl1.raz makes the write fail. The error is reported, Section 1
    // stays current with its tab, and the mark stays.
    std::filesystem::remove(h.dir / "Vkl1.raz");
    std::filesystem::create_directory(h.dir / "Vkl1.raz");
    h.c().TabS1->setCurrentIndex(1);
    QCOMPARE(h.prompter.messages.size(), 1);
    QVERIFY(h.prompter.messages[0].startsWith(QStringLiteral("Error write ")));
    QCOMPARE(h.catalogue->currentSection, 1);
    QCOMPARE(h.c().TabS1->currentIndex(), 0);
    QCOMPARE(h.panel(3), QStringLiteral("*"));
  }

  void dropsMoveRecordsAndSubsections() {
    Harness h;
    h.views().showSubsection(1);
    // Rows 0 and 1 (A, B) go to Subsection index 1, Work, leaving D alone in News. Work now lists
    // B, then A, ahead of its own records.
    h.views().dropRecordsOnSubsection({0, 1}, 1);  // onto Work
    QCOMPARE(h.views().rowCount(), 1);
    QCOMPARE(h.panel(2), QStringLiteral("0 : 1"));
    QCOMPARE(h.panel(3), QStringLiteral("*"));
    h.views().showSubsection(2);
    QCOMPARE(h.cell(0, 0), QStringLiteral("http://b"));
    QCOMPARE(h.cell(1, 0), QStringLiteral("http://a"));

    // Moving Work to the top makes it position 1 and the one shown: B, A and C. The Section text
    // now begins with "#Work".
    h.views().dropSubsectionOnSubsection(1, 0);  // Work above the first News
    auto* tv = h.c().TV1->model();
    QCOMPARE(tv->index(0, 0).data().toString(), QStringLiteral("Work"));
    QCOMPARE(h.views().currentSubsectionPosition(), 1);
    QCOMPARE(h.views().rowCount(), 3);
    QCOMPARE(h.catalogue->section.lines().front(), std::string("#Work"));

    // Row 2, C, moves onto row 0 and becomes the first row.
    h.views().dropRecordOnRecord({2}, 0);
    QCOMPARE(h.cell(0, 1), QStringLiteral("Gamma*star"));
  }

  void dragPayloadsReachTheMovesAfterTheDropEvent() {
    Harness h;
    h.views().showSubsection(1);
    auto* urls = h.views().urlModel();
    auto* tv = h.c().TV1->model();
    // Two indexes in the same row give one CRLF-ended address, so the payload has one line per
    // row, not one per cell.
    std::unique_ptr<QMimeData> rows(urls->mimeData({urls->index(1, 0), urls->index(1, 2)}));
    QCOMPARE(rows->text(), QStringLiteral("http://b\r\n"));
    // The drop returns false, yet the move still runs after the drop event has returned. The test
    // therefore polls until News shows 2 rows: A and D.
    QVERIFY(!tv->dropMimeData(rows.get(), Qt::CopyAction, -1, -1, tv->index(1, 0)));
    QTRY_COMPARE(h.views().rowCount(), 2);  // b went to Work
    // Dragging Work onto the first row moves it to the top. Work stays shown with B and its own C,
    // so the row count is again 2.
    std::unique_ptr<QMimeData> item(tv->mimeData({tv->index(1, 0)}));
    tv->dropMimeData(item.get(), Qt::CopyAction, -1, -1, tv->index(0, 0));
    QTRY_COMPARE(tv->index(0, 0).data().toString(), QStringLiteral("Work"));
    QCOMPARE(h.views().rowCount(), 2);  // Work is shown: b and its own record
  }

  void popUpMenusFollowOptionAndCounts() {
    Harness h;
    // The double-click option picks which action Return triggers. With "2" it is mnuLVOpenUrlNewW.
    h.catalogue->prefs.options.set(mevro::kOptDoubleClickAction, "2");
    h.views().showSubsection(1);
    h.select({0});
    // The default action of option 0 (the opening commands themselves are not run here).
    for (QAction* a :
         {menusOf(*h.window).mnuLVOpenUrl, menusOf(*h.window).mnuLVOpenUrlNewW, menusOf(*h.window).mnuLVCommand})
      a->disconnect();
    QSignalSpy opened(menusOf(*h.window).mnuLVOpenUrlNewW, &QAction::triggered);
    QTest::keyClick(h.c().LV1, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    // With "7", Return triggers none of the watched actions, and the count stays at 1.
    h.catalogue->prefs.options.set(mevro::kOptDoubleClickAction, "7");
    QTest::keyClick(h.c().LV1, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);

    h.c().LV1->customContextMenuRequested(QPoint(2, 2));
    // When the pop-up menu opens, its check marks follow the current option: "2" checks the
    // new-window item only.
    h.catalogue->prefs.options.set(mevro::kOptDoubleClickAction, "2");
    h.c().LV1->customContextMenuRequested(QPoint(2, 2));
    QVERIFY(menusOf(*h.window).mnuLVOpenUrlNewW->isChecked());
    QVERIFY(!menusOf(*h.window).mnuLVOpenUrl->isChecked());
    menusOf(*h.window).mnuLV1->close();

    // Section 2 is rewritten with a single empty Subsection and loaded with none shown. Its pop-up
    // menu then offers New but not Delete or Copy.
    h.dir.write("Vkl2.raz", "#Only\r\n");
    h.views().selectSection(2);
    h.c().TV1->customContextMenuRequested(QPoint(2, 2));
    QVERIFY(!menusOf(*h.window).mnuTVDel->isEnabled());
    QVERIFY(!menusOf(*h.window).mnuTVCopySec->isEnabled());
    QVERIFY(menusOf(*h.window).mnuTVNew->isEnabled());
    menusOf(*h.window).mnuTV->close();
  }
};

QTEST_MAIN(CatalogueViewsTest)
#include "catalogue_views_test.moc"
