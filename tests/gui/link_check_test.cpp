// SPDX-License-Identifier: GPL-3.0-or-later
// Checking links from the window against a web server on 127.0.0.1: the scopes, the
// progress window that leaves the main window free, Cancel, the link column and its
// filter, the results file (and what it never holds), and the record commands that
// follow a result.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "core/linkcheck/link_result.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/link_check_actions.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/url_list_model.h"
#include "support/link_server.h"
#include "support/recording_launcher.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::gui::Command;
using mevro::gui::LinkCheckActions;

namespace {

std::string record(const std::string& address, const std::string& date = "01-02-2003 04:05:06") {
  return address + "*" + date + "**" + address.substr(address.rfind('/') + 1) + "\r\n";
}

// Writes a two-Section catalogue into the harness folder, opens and starts the window, then gives
// the check actions the test options.
struct Harness : mevro::test::WindowHarness {
  // Section 1 holds `first`, Section 2 `second`; the window starts on Section 1.
  Harness(const std::string& first, const std::string& second, const std::string& results = {}) {
    // " 2" is the Section count, followed by one name per Section; Vkl1.raz and Vkl2.raz hold the
    // lines of Section 1 and Section 2.
    dir.write("Label.son", " 2\r\nLinks\r\nMore\r\n");
    dir.write("Vkl1.raz", first);
    dir.write("Vkl2.raz", second);
    // The results file is written only when a test passes one, so the other tests begin with no
    // earlier results on disk.
    if (!results.empty()) dir.write("linkcheck.txt", results);
    openWindow();
    start();
    // Every check made through the harness uses the 20-second timeout of options(); a test that
    // needs more calls setOptions again, as the HTTPS test does.
    actions()->setOptions(options());
  }
  static mevro::LinkCheckOptions options() {
    mevro::LinkCheckOptions o;
    o.timeout = std::chrono::seconds(20);
    return o;
  }
  // The check actions are found among the window's children by their object name.
  LinkCheckActions* actions() { return window->findChild<LinkCheckActions*>(QStringLiteral("LinkCheckActions")); }
  mevro::gui::UrlListModel* model() { return window->views().urlModel(); }
  QTreeView* list() { return controlsOf(*window).LV1; }
  // Runs a command as its menu entry would and waits for the check to end.
  void checkAndWait(Command command) {
    // The spy is made before the trigger, so a checkFinished sent while the command runs is still
    // counted; the 30-second wait stays above the 20-second timeout of a single address.
    QSignalSpy finished(actions(), &LinkCheckActions::checkFinished);
    window->commands().trigger(command);
    QVERIFY(finished.wait(30000));
  }
  void focusRow(int row) {
    const QModelIndex index = model()->index(row, 0);
    // ClearAndSelect with Rows leaves this row as the only selection, and the clicked signal then
    // lets the window react as it would to a mouse click.
    list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit list()->clicked(index);
  }
  QString link(int row) { return model()->index(row, mevro::gui::kLinkColumn).data().toString(); }
  // Collects, in row order, the link text of each row the list does not hide, which is what the
  // bad-links filter leaves.
  std::vector<QString> visibleLinks() {
    std::vector<QString> shown;
    for (int r = 0; r < model()->rowCount(); ++r)
      if (!list()->isRowHidden(r, {})) shown.push_back(link(r));
    return shown;
  }
  // Reads the results file from disk on each call, so it shows what was written and not what the
  // window holds in memory.
  mevro::LinkResults kept() { return mevro::loadLinkResults(mevro::DataFolder(dir.path())); }
};

// A request line holds the path between a space and a tab. Searching for " /ok\t" therefore does
// not match a request for "/ok?other".
bool requested(const mevro::test::LinkServer& server, const std::string& path) {
  const auto lines = server.requests();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(" " + path + "\t") != std::string::npos; });
}

}  // namespace

class LinkCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void sectionCheckFillsTheColumnKeepsResultsAcrossARestartAndFiltersTheBadOnes() {
    mevro::test::LinkServer server;
    // Section 1 has seven records in two Subsections, with /ok twice. That gives six distinct
    // addresses, the mail address among them, which is why the status says "6 of 6" and the file
    // keeps six entries. /broken sits in Section 2, which is not loaded.
    const std::string first = "#Web\r\n" + record(server.http("/ok")) + record(server.http("/moved")) +
                              record(server.http("/missing")) + record(server.refused()) + record("mailto:a@b.c") +
                              "#Other\r\n" + record(server.http("/gone")) + record(server.http("/ok"));
    Harness h(first, "#Far\r\n" + record(server.http("/broken")));
    QVERIFY(h.list()->isColumnHidden(mevro::gui::kLinkColumn));  // nothing checked yet
    // Subsection 1 is #Web, so rows 0 to 4 are its five records in file order.
    h.window->views().showSubsection(1);
    h.checkAndWait(Command::CheckLinksSection);

    const std::vector<QString> expected = {QStringLiteral("OK"), QStringLiteral("Moved"), QStringLiteral("Dead (404)"),
                                           QStringLiteral("Unreachable"), QStringLiteral("Not checked")};
    for (int r = 0; r < 5; ++r) QCOMPARE(h.link(r), expected[static_cast<std::size_t>(r)]);
    QVERIFY(!h.list()->isColumnHidden(mevro::gui::kLinkColumn));
    // Row 1 is /moved: its cell has an icon, and its tooltip names the address it ended at, /ok.
    QVERIFY(!h.model()->index(1, mevro::gui::kLinkColumn).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(h.model()
                ->index(1, mevro::gui::kLinkColumn)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QString::fromStdString(server.http("/ok"))));
    // Once the check has ended, the actions hold no progress window.
    QVERIFY(!h.actions()->progressWindow());
    QVERIFY(h.window->panel(5).startsWith(QStringLiteral("Links checked: 6 of 6.")));
    QVERIFY(h.prompter.messages.isEmpty());
    // Each address once, only the loaded Section's, and every result in the file.
    QVERIFY(!requested(server, "/broken"));
    const auto kept = h.kept();
    QCOMPARE(kept.size(), std::size_t{6});
    // /gone lies in #Other, which is not shown, so the Section command checked every Subsection of
    // the loaded Section.
    QCOMPARE(kept.at(server.http("/gone")).state, mevro::LinkState::Dead);
    QCOMPARE(kept.at(server.http("/moved")).finalAddress, server.http("/ok"));

    // Row 0 is OK, so the filter turned on next hides the very record that has the focus.
    h.focusRow(0);
    h.window->commands().trigger(Command::OnlyBadLinks);
    QVERIFY(h.window->commands().action(Command::OnlyBadLinks)->isChecked());
    // Only Moved, Dead and Unreachable stay visible; OK and Not checked are hidden.
    QCOMPARE(h.visibleLinks(), (std::vector<QString>{expected[1], expected[2], expected[3]}));
    QCOMPARE(h.window->views().selectedRow(), 0);  // a hidden record is nobody's target
    h.window->views().showSubsection(2);           // a refill is filtered too
    // #Other has /gone and /ok, and only the dead one passes the filter.
    QCOMPARE(h.visibleLinks(), (std::vector<QString>{QStringLiteral("Dead (410)")}));
    // A second trigger turns the filter off, so both rows of #Other show again.
    h.window->commands().trigger(Command::OnlyBadLinks);
    QCOMPARE(h.visibleLinks().size(), std::size_t{2});

    // A new run of the program shows the kept results.
    h.window.reset();
    h.openWindow();
    h.start();
    h.window->views().showSubsection(1);
    QVERIFY(!h.list()->isColumnHidden(mevro::gui::kLinkColumn));
    // Row 2 is the /missing record.
    QCOMPARE(h.link(2), expected[2]);
  }

  void theWindowStaysFreeDuringACheckAndCancelKeepsWhatWasFinished() {
    mevro::test::LinkServer server;
    const std::string first = "#Web\r\n" + record(server.http("/ok")) + record(server.http("/slow")) +
                              record(server.http("/slow?2")) + "#Other\r\n" + record(server.http("/ok?other"));
    // The result of an earlier check, for a record of the other Section.
    Harness h(first, "#Far\r\n" + record("http://old.example/"),
              "#Mevro link check results 1\r\nhttp://old.example/\tdead\t404\t\t2020-01-01T00:00:00Z\r\n");
    h.window->views().showSubsection(1);
    // The spy is made before the trigger so that the end of the check after Cancel is caught.
    QSignalSpy finished(h.actions(), &LinkCheckActions::checkFinished);
    h.window->commands().trigger(Command::CheckLinksSubsection);
    mevro::gui::ProgressWindow* progress = h.actions()->progressWindow();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(progress->windowModality(), Qt::NonModal);
    // With no modal widget active, the main window keeps taking input while the check runs.
    QVERIFY(!QApplication::activeModalWidget());
    // Polls until the first result reaches the list, for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(h.link(0), QStringLiteral("OK"), 20000);
    QTRY_VERIFY(progress->findChild<QLabel*>(QStringLiteral("LblCount"))->text().contains(QStringLiteral("OK: 1")));
    // The user goes on working: another Subsection is shown while the check runs.
    h.window->views().showSubsection(2);
    // Subsection 2 is #Other, with its single record.
    QCOMPARE(h.window->views().rowCount(), 1);
    QVERIFY(h.actions()->running());

    QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
    QVERIFY(finished.wait(5000));
    QVERIFY(!h.actions()->running());
    // Only /ok finished before Cancel; the two /slow addresses count toward the 3 but not as
    // checked.
    QVERIFY(h.window->panel(5).startsWith(QStringLiteral("Stopped. Links checked: 1 of 3.")));
    const auto kept = h.kept();
    QCOMPARE(kept.size(), std::size_t{2});  // the old line and the finished address
    QCOMPARE(kept.at(server.http("/ok")).state, mevro::LinkState::Ok);
    QVERIFY(kept.count("http://old.example/"));
    // /ok?other belongs to #Other, outside the Subsection that was checked.
    QVERIFY(!requested(server, "/ok?other"));
  }

  void closingTheProgramDuringACheckKeepsWhatWasFound() {
    mevro::test::LinkServer server;
    Harness h("#Web\r\n" + record(server.http("/ok")) + record(server.http("/slow")), "#Far\r\n");
    h.window->views().showSubsection(1);
    h.window->commands().trigger(Command::CheckLinksSection);
    QTRY_COMPARE_WITH_TIMEOUT(h.link(0), QStringLiteral("OK"), 20000);
    // The window is destroyed while /slow is still pending; the results file is read right after,
    // so the result already found must be on disk by then.
    h.window.reset();
    const auto kept = h.kept();
    QCOMPARE(kept.size(), std::size_t{1});
    QVERIFY(kept.count(server.http("/ok")));
  }

  void aSecretSectionsAddressesAreShownWhenOpenButNeverWrittenAndLockedOnesAreLeftOut() {
    mevro::test::LinkServer server;
    Harness h("#Web\r\n" + record(server.http("/ok?secret")), "#Far\r\n" + record(server.http("/ok?locked")));
    // Both Sections are secret; the loaded one is open (its password was given).
    h.catalogue->tabs.setProtectionFlags({"1", "1"});
    h.window->views().showSubsection(1);
    h.focusRow(0);
    // CheckLinksSelected checks only the focused row; its result is shown, but nothing is written
    // for a secret Section.
    h.checkAndWait(Command::CheckLinksSelected);
    QCOMPARE(h.link(0), QStringLiteral("OK"));
    QVERIFY(h.kept().empty());

    // CheckLinksAll reaches the open Section's address and skips the locked Section, still writing
    // nothing.
    h.checkAndWait(Command::CheckLinksAll);
    QVERIFY(requested(server, "/ok?secret"));
    QVERIFY(!requested(server, "/ok?locked"));
    QVERIFY(h.kept().empty());
    QVERIFY(h.prompter.messages.isEmpty());
  }

  void withoutNetworkTheCheckSaysSoAndTheEarlierResultsStay() {
    // Names under .invalid never resolve, so no address can be reached.
    const std::string a = "http://a.invalid/", b = "https://b.invalid/x";
    const std::string earlier = "#Mevro link check results 1\r\n" + a + "\tok\t200\t\t2020-01-01T00:00:00Z\r\n" + b +
                                "\tmoved\t200\thttps://b.invalid/y\t2020-01-01T00:00:00Z\r\n";
    Harness h("#Web\r\n" + record(a) + record(b), "#Far\r\n", earlier);
    // The results are read before the check so the file can be compared afterward.
    const auto before = h.kept();
    h.window->views().showSubsection(1);
    h.checkAndWait(Command::CheckLinksSection);
    QCOMPARE(h.prompter.messages.size(), 1);
    QVERIFY(h.prompter.messages.front().startsWith(QStringLiteral("No address could be reached")));
    // A run that reached nothing leaves the file as it was, and the column still shows the earlier
    // results.
    QCOMPARE(h.kept(), before);
    QCOMPARE(h.link(0), QStringLiteral("OK"));
    QCOMPARE(h.link(1), QStringLiteral("Moved"));
  }

  void anUpgradeToHttpsIsAMoveThatOneCommandReplaces() {
    mevro::test::LinkServer server;
    Harness h("#Web\r\n" + record(server.http("/upgrade")), "#Far\r\n");
    auto options = Harness::options();
    // The server's certificate is given as an extra CA file, so the check can reach the HTTPS end
    // of the redirect.
    options.extraCaFile = server.certificate;
    h.actions()->setOptions(options);
    h.window->views().showSubsection(1);
    h.checkAndWait(Command::CheckLinksSection);
    QCOMPARE(h.link(0), QStringLiteral("Moved"));
    h.focusRow(0);
    // Command states are refreshed after focusing, so the enabled state reflects the focused row.
    h.window->updateCommandStates();
    QVERIFY(h.window->commands().action(Command::ReplaceWithFinalAddress)->isEnabled());
    h.window->commands().trigger(Command::ReplaceWithFinalAddress);
    // The record now holds the HTTPS form of the same path.
    QCOMPARE(h.model()->row(0).record.address, server.tls("/upgrade"));
  }

  void recordCommandsOpenTheArchivedCopyAndReplaceTheAddressByANormalEdit() {
    const std::string moved = "http://old.example/page";
    Harness h(
        "#Web\r\n" + record(moved, "12-31-2009 23:59:58") + record("mailto:x@y.z"), "#Far\r\n",
        "#Mevro link check results 1\r\n" + moved + "\tmoved\t200\thttps://new.example/page\t2026-01-01T00:00:00Z\r\n");
    // The recording launcher keeps the addresses it is asked to open instead of opening them.
    mevro::RecordingLauncher launcher;
    h.actions()->setLauncher(&launcher);
    h.window->views().showSubsection(1);
    auto& commands = h.window->commands();

    h.focusRow(1);  // a mail address has no archived copy and did not move
    h.window->updateCommandStates();
    QVERIFY(!commands.action(Command::OpenArchivedCopy)->isEnabled());
    QVERIFY(!commands.action(Command::ReplaceWithFinalAddress)->isEnabled());

    h.focusRow(0);
    commands.trigger(Command::OpenArchivedCopy);
    // The archive timestamp is the record's date reordered: 12-31-2009 23:59:58 becomes
    // 20091231235958.
    QCOMPARE(launcher.opened, (std::vector<std::string>{"https://web.archive.org/web/20091231235958/" + moved}));

    // The final address comes from the earlier results file, since no check runs in this test.
    commands.trigger(Command::ReplaceWithFinalAddress);
    const mevro::UrlRecord edited = h.model()->row(0).record;
    QCOMPARE(edited.address, std::string("https://new.example/page"));
    QCOMPARE(edited.description, std::string("page"));
    QVERIFY(edited.date != "12-31-2009 23:59:58");  // a fresh date, as every Edit gives
    QVERIFY(h.catalogue->section.modified());
    QCOMPARE(std::string(h.catalogue->section[1]), mevro::composeRecord(edited));
    QCOMPARE(h.window->panel(5), QStringLiteral("https://new.example/page"));

    commands.trigger(Command::ReplaceWithArchivedAddress);
    QVERIFY(h.model()->row(0).record.address.starts_with("https://web.archive.org/web/"));
    // Only the archive prefix and the new address are compared, because the timestamp between them
    // comes from the fresh date.
    QVERIFY(h.model()->row(0).record.address.ends_with("/https://new.example/page"));
  }
};

QTEST_MAIN(LinkCheckTest)
#include "link_check_test.moc"
