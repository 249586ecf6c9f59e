// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of change to the catalogue reaches every open view by itself: after a record
// edit, Subsection and Section operations, an import, the merger, the removal of doubled
// records and Auto add, the Section tabs, the Subsection list, the URL list, the record
// details, the status panels and the "*" mark show the catalogue as it now is. The test
// only works the window as a user does; it never fills a view itself.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "core/editing/catalogue_view.h"
#include "core/storage/codepage.h"
#include "gui/capture/auto_add_dialog.h"
#include "gui/common/catalogue_session.h"
#include "gui/common/qt_text.h"
#include "gui/editing/url_record_dialog.h"
#include "gui/exchange/import_actions.h"
#include "gui/mainwindow/capture_actions.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/exchange_actions.h"
#include "gui/mainwindow/info_dialog.h"
#include "gui/mainwindow/subsection_list_model.h"
#include "gui/mainwindow/url_list_model.h"
#include "platform/fake/fake_window_system.h"
#include "support/fake_accessibility_tree.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::gui::Command;
using mevro::gui::fromBytes;
using mevro::gui::fromUtf8;
using mevro::test::controlsOf;

namespace {

const char* const kA = "http://a*01-01-2020 10:00:00**Alpha";
const char* const kB = "http://b*01-02-2020 10:00:00**Beta";
const char* const kC = "http://c*01-03-2020 10:00:00**Gamma";

// Chooses the page that "Find Url in file" reads.
struct PageChooser : mevro::gui::ImportChooser {
  std::optional<QString> file(QWidget*, const QString&, const QString&) override { return page; }
  QString page;
};

struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 2\r\nLinks\r\nOther\r\n");
    dir.write("Vkl1.raz", std::string("#News\r\n") + kA + "\r\n" + kB + "\r\n" + kA + "\r\n#Work\r\n" + kC + "\r\n");
    dir.write("Vkl2.raz", "#Far\r\nhttp://f*01-04-2020 10:00:00**Far away\r\n");
    openWindow();
    window->setTrayAvailable(false);
    start();
    window->views().showSubsection(1);
  }

  mevro::test::WindowControls c() const { return controlsOf(*window); }
  QStringList column(const QAbstractItemModel* model) const {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data().toString();
    return out;
  }
  QStringList tabs() const {
    QStringList out;
    for (int i = 0; i < c().TabS1->count(); ++i) out << c().TabS1->tabText(i);
    return out;
  }
  QStringList subsections() const { return column(c().TV1->model()); }
  QStringList addresses() const { return column(c().LV1->model()); }
  // Opens the record dialog through a command, types an address and presses OK; true
  // once the dialog has closed.
  bool applyRecordDialog(Command command, const QString& address) {
    window->commands().trigger(command);
    QPointer<mevro::gui::UrlRecordDialog> d = window->findChild<mevro::gui::UrlRecordDialog*>("FrmAddUrl");
    if (!d) return false;
    d->findChild<QLineEdit*>("TxtUrl")->setText(address);
    d->findChild<QPushButton*>("CmdOK")->click();
    return QTest::qWaitFor([&d] { return d.isNull(); });
  }
  // Makes a row of the URL list the chosen record, as a click does.
  void choose(int row) {
    auto* model = c().LV1->model();
    c().LV1->selectionModel()->setCurrentIndex(model->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit c().LV1->clicked(model->index(row, 0));
  }

  // Every view agrees with the catalogue: the tabs with the Sections, the Subsection list
  // with the loaded Section's headers, the URL list with the records of the Subsection
  // shown, the status panels with both, and the "*" mark with the modified state.
  void verifyViewsFollowCatalogue() const {
    const mevro::Catalogue& cat = *catalogue;
    QStringList captions;
    for (int n = 1; n <= cat.sectionCount(); ++n) captions << fromBytes(cat.tabs.caption(n));
    QCOMPARE(tabs(), captions);
    QCOMPARE(c().TabS1->currentIndex(), cat.currentSection - 1);

    QStringList names;
    for (const auto& name : mevro::subsectionNames(cat.section.lines())) names << fromBytes(name);
    QCOMPARE(subsections(), names);

    const int position = window->views().currentSubsectionPosition();
    QStringList records;
    if (position > 0)
      for (const auto& row : mevro::subsectionRows(cat.section.lines(), window->views().currentSubsectionName()).rows)
        records << fromBytes(row.record.address);
    QCOMPARE(addresses(), records);
    QCOMPARE(window->panel(1), fromUtf8(mevro::subsectionPanelText(position, static_cast<int>(names.size()))));
    QCOMPARE(window->panel(3), cat.section.modified() ? QStringLiteral("*") : QString());
  }
};

}  // namespace

// Stops the test at the first view that disagrees.
#define VERIFY_VIEWS(h)                     \
  do {                                      \
    (h).verifyViewsFollowCatalogue();       \
    if (QTest::currentTestFailed()) return; \
  } while (0)

class CatalogueSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void recordChangesReachTheListsAndTheMark() {
    Harness h;
    QCOMPARE(h.addresses(), (QStringList{"http://a", "http://b", "http://a"}));
    QCOMPARE(h.window->panel(3), QString());

    // Edit: the row shows its new values where it stands, and stays the chosen record.
    h.choose(1);
    QVERIFY(h.applyRecordDialog(Command::EditUrl, QStringLiteral("http://edited")));
    QCOMPARE(h.addresses(), (QStringList{"http://a", "http://edited", "http://a"}));
    QCOMPARE(h.window->panel(5), QStringLiteral("http://edited"));
    QCOMPARE(h.window->panel(2), QStringLiteral("2 : 3"));
    QVERIFY(h.window->views().recordChosen());
    VERIFY_VIEWS(h);
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));

    // The mark goes when the Section is written, and comes back with the next change.
    h.window->autosave();
    QCOMPARE(h.window->panel(3), QString());

    // Add: the list is filled again.
    QVERIFY(h.applyRecordDialog(Command::AddUrl, QStringLiteral("http://added")));
    QCOMPARE(h.addresses(), (QStringList{"http://added", "http://a", "http://edited", "http://a"}));
    QVERIFY(!h.window->views().recordChosen());
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    VERIFY_VIEWS(h);

    // Delete, after its question.
    h.window->autosave();
    h.choose(0);
    h.prompter.answers = {true};
    h.window->commands().trigger(Command::DeleteUrl);
    QCOMPARE(h.addresses(), (QStringList{"http://a", "http://edited", "http://a"}));
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    VERIFY_VIEWS(h);

    // The doubled records go.
    h.window->autosave();
    h.c().CmdDelDublikat->click();
    QCOMPARE(h.addresses(), (QStringList{"http://a", "http://edited"}));
    QCOMPARE(h.window->panel(2), QStringLiteral("0 : 2"));
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    VERIFY_VIEWS(h);
  }

  void subsectionAndSectionOperationsReachTheTabsAndTheLists() {
    Harness h;
    // A new Subsection joins the list; the one shown stays shown.
    h.prompter.inputs = {QStringLiteral("Fresh")};
    h.window->commands().trigger(Command::NewSubsection);
    QVERIFY(h.subsections().contains(QStringLiteral("Fresh")));
    QCOMPARE(h.window->views().currentSubsectionPosition(), 1);
    VERIFY_VIEWS(h);

    // Rename the shown Subsection.
    h.prompter.inputs = {QStringLiteral("Headlines")};
    h.window->commands().trigger(Command::RenameSubsection);
    QCOMPARE(h.subsections().front(), QStringLiteral("Headlines"));
    QCOMPARE(h.window->views().currentSubsectionName(), std::string("Headlines"));
    VERIFY_VIEWS(h);

    // Delete an empty Subsection: nothing is shown afterwards.
    const int fresh = static_cast<int>(h.subsections().indexOf(QStringLiteral("Fresh"))) + 1;
    h.window->views().showSubsection(fresh);
    h.prompter.answers = {true};
    h.window->commands().trigger(Command::DeleteSubsection);
    QVERIFY(!h.subsections().contains(QStringLiteral("Fresh")));
    QCOMPARE(h.window->views().currentSubsectionPosition(), 0);
    QVERIFY(h.addresses().isEmpty());
    VERIFY_VIEWS(h);

    // A drag of a Subsection onto another shows the moved one.
    h.window->views().subsectionModel()->onSubsectionDropped(1, 0);
    QCOMPARE(h.subsections(), (QStringList{"Work", "Headlines"}));
    QCOMPARE(h.window->views().currentSubsectionName(), std::string("Work"));
    VERIFY_VIEWS(h);

    // A new Section: its tab, its lists and a clean mark, its changes written.
    h.prompter.inputs = {QStringLiteral("Third")};
    h.window->commands().trigger(Command::NewSection);
    QCOMPARE(h.tabs(), (QStringList{"Links", "Other", "Third"}));
    QCOMPARE(h.catalogue->currentSection, 3);
    QVERIFY(!h.subsections().contains(QStringLiteral("Work")));
    QCOMPARE(h.window->panel(3), QString());
    VERIFY_VIEWS(h);

    // Rename and move it: the tabs follow, the Section shown stays.
    h.prompter.inputs = {QStringLiteral("Later")};
    h.window->commands().trigger(Command::RenameSection);
    QCOMPARE(h.tabs(), (QStringList{"Links", "Other", "Later"}));
    h.window->commands().trigger(Command::MoveSectionLeft);
    QCOMPARE(h.tabs(), (QStringList{"Links", "Later", "Other"}));
    QCOMPARE(h.catalogue->currentSection, 2);
    VERIFY_VIEWS(h);

    // Delete it: another Section is shown in full.
    h.prompter.answers = {true};
    h.window->commands().trigger(Command::DeleteSection);
    QCOMPARE(h.tabs(), (QStringList{"Links", "Other"}));
    QVERIFY(!h.subsections().isEmpty());
    VERIFY_VIEWS(h);
  }

  void importAndMergerReachTheViews() {
    Harness h;
    // Addresses harvested from a page go into the Subsection shown.
    mevro::test::TempDir source("mevro-session-source");
    source.write("page.htm", "<a href=\"http://one.example/\">1</a>\n");
    PageChooser chooser;
    chooser.page = QString::fromStdString((source / "page.htm").string());
    auto* import = h.window->findChild<mevro::gui::ImportActions*>();
    import->setChooser(&chooser);
    QSignalSpy harvested(import, &mevro::gui::ImportActions::workFinished);
    h.window->commands().trigger(Command::FindUrlInHtmlFiles);
    QVERIFY(harvested.count() > 0 || harvested.wait(30000));
    QCOMPARE(h.addresses().front(), QStringLiteral("http://one.example/"));
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    VERIFY_VIEWS(h);

    // The merger of the two Sections runs on a copy; its result reaches the window.
    auto* exchange = h.window->findChild<mevro::gui::ExchangeActions*>();
    QSignalSpy merged(exchange, &mevro::gui::ExchangeActions::workFinished);
    h.window->commands().trigger(Command::MergeSections);
    mevro::gui::InfoDialog* info = exchange->infoDialog();
    QVERIFY(info);
    info->findChild<QListWidget*>("LstLevt")->setCurrentRow(0);
    info->findChild<QListWidget*>("LstRight")->setCurrentRow(1);
    info->findChild<QPushButton*>("CmdMOK")->click();
    QVERIFY(merged.count() > 0 || merged.wait(30000));
    QCOMPARE(h.tabs(), QStringList{"Links"});
    QVERIFY(h.subsections().contains(QStringLiteral("Far")));
    QCOMPARE(h.window->panel(3), QString());
    VERIFY_VIEWS(h);
  }

  void autoAddShowsTheSubsectionThatTookTheRecord() {
    Harness h;
    mevro::FakeWindowSystem windows;
    mevro::test::FakeAccessibilityTree tree;
    auto* capture = h.window->findChild<mevro::gui::CaptureActions*>();
    capture->setWindowSystem(&windows);
    capture->setAccessibilityTree(&tree);
    h.catalogue->prefs.browser.titleMarker = "Chromium";
    windows.screen().fill(0, 0, 640, 480, {0, 0, 255});
    const auto front = windows.open("Page - Chromium", {10, 10, 300, 200});
    windows.window(front)->pid = 42;
    const auto frame = tree.add(tree.application(42), "frame", "Page - Chromium");
    const auto doc = tree.add(frame, "document web");
    tree.node(doc).address = "http://auto.example/";
    tree.node(doc).rect = mevro::ScreenRect{20, 20, 200, 150};

    h.window->show();
    h.window->commands().trigger(Command::AutoAddUrl);
    QPointer<mevro::gui::AutoAddDialog> d = capture->autoAddDialog();
    QVERIFY(d);
    if (d->scanning()) QVERIFY(QSignalSpy(d.data(), &mevro::gui::AutoAddDialog::scanFinished).wait(10000));
    QCOMPARE(d->findChild<QLineEdit*>("TxtUrl")->text(), QStringLiteral("http://auto.example/"));
    d->findChild<QComboBox*>("ComboSubSection")->setCurrentIndex(1);  // Work
    d->findChild<QPushButton*>("CmdOK")->click();
    QTRY_VERIFY(d.isNull());
    QCOMPARE(h.window->views().currentSubsectionName(), std::string("Work"));
    QCOMPARE(h.addresses(), (QStringList{"http://auto.example/", "http://c"}));
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
    VERIFY_VIEWS(h);
  }
};

QTEST_MAIN(CatalogueSessionTest)
#include "catalogue_session_test.moc"
