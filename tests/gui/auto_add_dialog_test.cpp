// SPDX-License-Identifier: GPL-3.0-or-later
// The Auto add dialog on the in-memory window system and accessibility tree: what a scan
// fills in, what the settings choose, OK into another Section's file, Cancel, and the
// commands that open it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/settings.h"
#include "gui/capture/auto_add_dialog.h"
#include "gui/mainwindow/capture_actions.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/url_list_model.h"
#include "platform/fake/fake_window_system.h"
#include "support/fake_accessibility_tree.h"
#include "support/window_harness.h"

using mevro::FakeWindowSystem;
using mevro::gui::AutoAddDialog;
using mevro::gui::CaptureActions;
using mevro::gui::Command;

namespace {

// The front fake window and the accessibility application share this number. This is how the scan
// finds the document node under the browser window's process.
constexpr int kPid = 777;
// The address holds a percent escape and a query. Every check compares it byte for byte, through
// fromLatin1, so the dialog and the stored record must keep it undecoded.
const char* const kAddress = "http://127.0.0.1:8080/%D0%BF?q=1";

// Builds a data folder with two Sections and settings with the given changes. It adds a fake
// screen, an older Chromium window and a front Chromium window. The front window's accessibility
// tree ends in a document carrying kAddress and a page rectangle.
struct Window : mevro::test::WindowHarness {
  explicit Window(std::initializer_list<std::pair<int, std::string>> changes = {}) {
    // Two Sections, Links and Work. The dialog lists them as "1. Links" and so on.
    dir.write("Label.son", " 2\r\nLinks\r\nWork\r\n");
    // Section 1 has one Subsection, News, with one record line.
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n");
    dir.write("Vkl2.raz", "#Inbox\r\n#Later\r\nhttp://b*d**b\r\n");
    mevro::Settings s = mevro::Settings::defaults();
    // Each change is a (settings position, value) pair applied over the defaults before mevro.ini
    // is written one entry per CRLF line.
    for (const auto& [pos, value] : changes) s.set(pos, value);
    std::string options;
    for (const auto& e : s.entries) options += e + "\r\n";
    dir.write("mevro.ini", options);
    dir.write("mevrocmd.ini", "commands\r\n");
    openWindow();
    // With no tray icon nothing else could bring the hidden window back. The OK test relies on
    // this when it expects the window shown again.
    window->setTrayAvailable(false);
    start();
    // Windows whose titles carry this marker are the ones the scan treats as the browser.
    catalogue->prefs.browser.titleMarker = "Chromium";
    actions = window->findChild<CaptureActions*>();
    // Both fakes must be in place before the first scan, which starts when the dialog opens.
    actions->setWindowSystem(&windows);
    actions->setAccessibilityTree(&tree);

    // The whole screen is blue and a yellow block lies under the page area. A picture's pixel
    // colour then tells which area was captured.
    windows.screen().fill(0, 0, 1024, 768, {0, 0, 255});
    windows.screen().fill(100, 100, 300, 200, {255, 255, 0});
    // An older Chromium window with no tree application of its own. The scan must pick the front
    // window, not this one.
    windows.window(windows.open("Older - Chromium", {0, 0, 50, 50}))->pid = 1;
    // The window rectangle spans 90..420 across. This gives the 330-pixel width the window-area
    // pictures are checked against.
    const auto front = windows.open(title(), {90, 60, 420, 320});
    windows.window(front)->pid = kPid;
    const auto app = tree.application(kPid);
    // The tree holds the title as Unicode, while the window title holds code-page bytes from
    // title().
    const auto frame = tree.add(app, "frame", mevro::decode(title()));
    const auto view = tree.add(frame, "panel");
    const auto doc = tree.add(view, "document web");
    tree.node(doc).address = kAddress;
    // Spans 100..400 across, so a page-area picture is 300 pixels wide.
    tree.node(doc).rect = mevro::ScreenRect{100, 100, 400, 300};
  }
  // The title in the catalogue's code page, which is also the form the record's description is
  // stored in.
  static std::string title() { return mevro::encodeOrDie("Путь - Chromium"); }

  // Opens the dialog through the list's menu entry and waits for its first scan.
  AutoAddDialog* open() {
    // Shown first so the tests can see the dialog hide it.
    window->show();
    window->commands().trigger(Command::AutoAddUrl);
    AutoAddDialog* d = actions->autoAddDialog();
    // The wait happens only if a scan is still running. A scan already finished needs no wait, and
    // 10 s bounds the wait otherwise.
    if (d && d->scanning()) QSignalSpy(d, &AutoAddDialog::scanFinished).wait(10000);
    return d;
  }

  FakeWindowSystem windows;
  mevro::test::FakeAccessibilityTree tree;
  CaptureActions* actions = nullptr;
};

}  // namespace

class AutoAddDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void scanFillsAddressTitleAndPictureAndOkAddsIntoAnotherSection() {
    Window w;
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QVERIFY(!d->scanning());
    // The main window stays hidden for as long as the dialog is open.
    QVERIFY(!w.window->isVisible());  // hidden while the dialog is open
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("Auto add URL"));
    QCOMPARE(d->TxtUrl->text(), QString::fromLatin1(kAddress));
    QCOMPARE(d->TxtOpisanie->text(), QStringLiteral("Путь - Chromium"));
    QVERIFY(!d->LblScanProblem->isVisible());
    QVERIFY(d->CmdOK->isDefault());
    // Without a choice of its own, the dialog offers the first Section and its first Subsection.
    QCOMPARE(d->ComboSection->currentText(), QStringLiteral("1. Links"));
    QCOMPARE(d->ComboSubSection->currentText(), QStringLiteral("News"));
    // The page area, as the tree places the document.
    QVERIFY(d->OptFrame->isChecked());
    QVERIFY(d->picture());
    QCOMPARE(d->picture()->width(), 300);
    // In page coordinates, (150, 100) lies within the yellow block.
    QCOMPARE(d->picture()->pixel(150, 100), (mevro::PixelRgb{255, 255, 0}));
    // The scan keeps its picture in tmp.bmp in the data folder until the dialog ends.
    QVERIFY(std::filesystem::exists(w.dir.path() / "tmp.bmp"));
    QVERIFY(!d->Image1->pixmap().isNull());

    d->ComboSection->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated. The signal is sent by hand so the dialog
    // refills the Subsections of Section 2, Inbox and Later.
    emit d->ComboSection->activated(1);
    QCOMPARE(d->ComboSubSection->count(), 2);
    d->ComboSubSection->setCurrentIndex(1);
    // Enter in the address field triggers the default OK button.
    QTest::keyClick(d->TxtUrl, Qt::Key_Return);  // Enter is OK
    // Polled until the actions no longer hold a dialog.
    QTRY_VERIFY(!w.actions->autoAddDialog());

    const auto lines = mevro::readLines(w.dir.path() / "Vkl2.raz").value();
    QCOMPARE(lines.size(), 4u);
    const auto record = mevro::splitRecord(lines[2]);
    QVERIFY(record);
    QCOMPARE(QString::fromStdString(record->address), QString::fromLatin1(kAddress));
    QCOMPARE(record->description, w.title());
    // The picture is stored as a JPEG under image/ under the default format setting.
    QVERIFY(record->picture.ends_with(".jpg"));
    QVERIFY(std::filesystem::exists(w.dir.path() / "image" / record->picture));
    // No tray icon could bring the window back, so OK shows it.
    QVERIFY(w.window->isVisible());
  }

  void whereWindowPlacesAreUnknownTheWholeScreenIsPicturedAndTheDialogSaysSo() {
    Window w;
    // Under these limits the page and window areas cannot be placed, so only the whole screen is
    // offered.
    w.windows.limits = {"GNOME", false, false, false, true};
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QCOMPARE(d->TxtUrl->text(), QString::fromLatin1(kAddress));
    QVERIFY(!d->OptFrame->isEnabled());
    QVERIFY(!d->OptWindow->isEnabled());
    QVERIFY(d->OptScreen->isEnabled() && d->OptScreen->isChecked());
    QVERIFY(d->LblPictureLimit->isVisible());
    QCOMPARE(d->LblPictureLimit->text(),
             QStringLiteral("Pictures of the page or of the browser window alone are not offered on this desktop "
                            "(GNOME): the picture shows the whole screen."));
    QVERIFY(d->picture());
    QCOMPARE(d->picture()->width(), 1024);
    QCOMPARE(d->picture()->height(), 768);
    // The setting of the area stays as it was.
    QCOMPARE(w.catalogue->prefs.options.integer(mevro::kOptPictureArea), 1);
    // Rejecting ends the dialog without adding a record.
    d->reject();
  }

  void whereNothingCanBeListedOrPicturedTheDialogOffersNoPictureAndSaysWhy() {
    Window w;
    // Here the desktop also cannot list other programs' windows, so there is no browser window to
    // read and nothing to picture.
    w.windows.limits = {"Wayland", false, false, false, false};
    w.windows.reachable = false;
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QVERIFY(!d->CheckPic->isEnabled());
    QVERIFY(!d->CheckPic->isChecked());
    QVERIFY(!d->Image1->isVisible());
    QVERIFY(
        d->LblPictureLimit->text().startsWith(QStringLiteral("Pictures are not offered on this desktop (Wayland)")));
    QVERIFY(d->LblScanProblem->isVisible());
    QVERIFY(d->LblScanProblem->text().contains(
        QStringLiteral("this desktop (Wayland) does not let programs list the windows of others")));
    QVERIFY(!d->picture());
    QVERIFY(!std::filesystem::exists(w.dir.path() / "tmp.bmp"));
    d->reject();
  }

  void okIntoTheLoadedSectionShowsTheSubsectionThatTookTheRecord() {
    Window w;
    // Nothing shown, as after a Section is loaded: the record must still be seen after OK.
    w.window->views().refillSubsections();
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QCOMPARE(d->ComboSubSection->currentText(), QStringLiteral("News"));
    d->CmdOK->click();
    QTRY_VERIFY(!w.actions->autoAddDialog());
    // After OK the views switch to News, the Subsection that took the record. There the new record
    // is row 0, ahead of the old one.
    QCOMPARE(w.window->views().currentSubsectionPosition(), 1);
    QCOMPARE(w.window->views().urlModel()->rowCount(), 2);
    QCOMPARE(QString::fromStdString(w.window->views().urlModel()->row(0).record.address),
             QString::fromLatin1(kAddress));
  }

  void settingsChooseDescriptionPictureAndArea() {
    // Value 2 for each option: no automatic description, the window area, and pictures off.
    Window w({{mevro::kOptAutoDescription, "2"}, {mevro::kOptPictureArea, "2"}, {mevro::kOptAutoPicture, "2"}});
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QCOMPARE(d->TxtUrl->text(), QString::fromLatin1(kAddress));
    QVERIFY(d->TxtOpisanie->text().isEmpty());
    QVERIFY(d->OptWindow->isChecked());
    QVERIFY(!d->CheckPic->isChecked());
    // With pictures off, the area choices are disabled and no scan picture or tmp.bmp is made.
    QVERIFY(!d->OptFrame->isEnabled());
    QVERIFY(d->Image1->isHidden());
    QVERIFY(!d->picture());
    QVERIFY(!std::filesystem::exists(w.dir.path() / "tmp.bmp"));

    // Pictures on again, the window this time, then OK as a BMP... of the window.
    d->CheckPic->setChecked(true);
    QVERIFY(d->OptFrame->isEnabled());
    // Re-scanning with pictures on captures the window area: 420 - 90 = 330 pixels wide.
    d->CmdReScan->click();
    QVERIFY(d->scanning());
    QVERIFY(QSignalSpy(d, &AutoAddDialog::scanFinished).wait(10000));
    QVERIFY(d->picture());
    QCOMPARE(d->picture()->width(), 330);
    // The format is set after the scan and before OK. The stored file takes ".bmp", so the format
    // is read when the record is saved.
    w.catalogue->prefs.options.set(mevro::kOptPictureFormat, "2");
    d->CmdOK->click();
    QTRY_VERIFY(!w.actions->autoAddDialog());
    const auto record = mevro::splitRecord(w.catalogue->section.lines()[1]);
    QVERIFY(record && record->picture.ends_with(".bmp"));
    QVERIFY(std::filesystem::exists(w.dir.path() / "image" / record->picture));
  }

  void tmpBmpIsTheOwnersAloneAndGoesWithTheDialog() {
    // Four ways the dialog can end. Each must remove tmp.bmp.
    const std::pair<const char*, std::function<void(Window&, AutoAddDialog*)>> endings[] = {
        {"OK", [](Window&, AutoAddDialog* d) { d->CmdOK->click(); }},
        {"Cancel", [](Window&, AutoAddDialog* d) { d->CmdCancel->click(); }},
        {"close button", [](Window&, AutoAddDialog* d) { d->close(); }},
        {"program end", [](Window& w, AutoAddDialog*) { w.window.reset(); }},
    };
    for (const auto& [ending, end] : endings) {
      // A fresh harness for each ending, so no file is left over from the previous one.
      Window w;
      AutoAddDialog* d = w.open();
      QVERIFY(d && d->picture());
      const auto file = w.dir.path() / "tmp.bmp";
      struct stat st {};
      QVERIFY2(::stat(file.c_str(), &st) == 0, ending);
      // Only the owner may read or write the picture.
      QCOMPARE(st.st_mode & 0777, 0600u);
      // "program end" destroys the main window, and with it the dialog.
      end(w, d);
      QVERIFY2(!std::filesystem::exists(file), ending);
    }
  }

  void withoutABrowserWindowTheDialogSaysSoAndCancelShowsTheWindow() {
    Window w;
    w.catalogue->prefs.browser.titleMarker = "Mozilla Firefox";
    // With every title "xterm" and the marker naming Firefox, no window matches. The problem text
    // quotes the marker.
    for (const auto& t : w.windows.topLevelWindows()) w.windows.window(t.handle)->title = "xterm";
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QVERIFY(d->TxtUrl->text().isEmpty());
    QVERIFY(d->LblScanProblem->isVisible());
    QVERIFY(d->LblScanProblem->text().contains(QStringLiteral("\"Mozilla Firefox\"")));
    QVERIFY(!d->picture());
    d->CmdCancel->click();
    QTRY_VERIFY(!w.actions->autoAddDialog());
    // Cancel shows the main window again, as OK does.
    QVERIFY(w.window->isVisible());
  }

  void anotherKnownBrowserInFrontIsReadWhenTheOneInForceHasNoWindow() {
    Window w;  // brw/ holds nothing: the shipped Chromium definition is known all the same
    w.catalogue->prefs.browser.titleMarker = "Mozilla Firefox";
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QCOMPARE(d->TxtUrl->text(), QString::fromLatin1(kAddress));
    QVERIFY(!d->LblScanProblem->isVisible());
    QVERIFY(d->picture());
    QVERIFY(!d->LblPrivate->isVisible());
  }

  void aPrivateWindowIsMarkedAndPicturedOnlyWhenTicked() {
    Window w;
    // As Chromium shows an incognito window: marked in the tree, not in its window title.
    w.tree.node(w.tree.children(w.tree.applications().back()).front()).name = "Путь - Chromium (Incognito)";
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QVERIFY(d->privateWindow());
    QVERIFY(d->LblPrivate->isVisible());
    QCOMPARE(d->LblPrivate->text(), QStringLiteral("private window"));
    QCOMPARE(d->TxtUrl->text(), QString::fromLatin1(kAddress));
    QVERIFY(!d->CheckPic->isChecked());
    // A private window is not pictured by default, so no tmp.bmp exists.
    QVERIFY(!d->picture());
    QVERIFY(!std::filesystem::exists(w.dir.path() / "tmp.bmp"));
    QVERIFY(d->LblScanProblem->text().contains(QStringLiteral("private window")));

    // Ticking starts a new scan that takes the picture this time.
    d->CheckPic->click();  // the user asks for it: the page is scanned again with its picture
    QVERIFY(d->scanning());
    QVERIFY(QSignalSpy(d, &AutoAddDialog::scanFinished).wait(10000));
    QVERIFY(d->picture());
    QVERIFY(d->CheckPic->isChecked());
    d->CmdCancel->click();
    QTRY_VERIFY(!w.actions->autoAddDialog());
    // Cancel removes the picture and stores nothing, so no image folder is created.
    QVERIFY(!std::filesystem::exists(w.dir.path() / "tmp.bmp"));
    QVERIFY(!std::filesystem::exists(w.dir.path() / "image"));
  }

  void charactersTheCodePageCannotHoldAreShownAsTheyWillBeStored() {
    Window w;
    const auto front = w.windows.topLevelWindows().front().handle;
    // The real title has a character the code page cannot hold. The code-page title replaces it
    // with "?".
    w.windows.window(front)->titleUtf8 = "Путь \U0001F600 - Chromium";
    w.windows.window(front)->title = mevro::encodeOrDie("Путь ? - Chromium");
    w.tree.node(w.tree.children(w.tree.applications().back()).front()).name = "Путь ? - Chromium";
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QCOMPARE(d->TxtOpisanie->text(), QStringLiteral("Путь ? - Chromium"));
    QVERIFY(d->LblStoredAs->isVisible());
    // The label shows the stored form and names the character that is lost.
    QVERIFY(d->LblStoredAs->text().contains(QStringLiteral("Stored as: Путь ? - Chromium")));
    QVERIFY(d->LblStoredAs->text().contains(QString::fromUtf8("\U0001F600")));
    QTest::keyClicks(d->TxtOpisanie, QStringLiteral("!"));
    // Once the description is edited it no longer mirrors the title, so the label hides.
    QVERIFY(d->LblStoredAs->isHidden());
  }

  void anUnreadableTreeIsToldAndATypedStarIsRefused() {
    Window w;
    // The tree gives no answers, so no address is found and the page area is unknown.
    w.tree.answers = false;
    AutoAddDialog* d = w.open();
    QVERIFY(d);
    QVERIFY(d->TxtUrl->text().isEmpty());
    QVERIFY(d->LblScanProblem->text().contains(QStringLiteral("accessibility")));
    // The window itself is pictured when the page area is unknown.
    QVERIFY(d->picture());
    QCOMPARE(d->picture()->width(), 330);
    d->TxtUrl->setText(QStringLiteral("http://a*b"));
    d->CmdOK->click();
    // An address containing '*' is refused with a single message. The dialog stays open and no
    // picture is stored.
    QCOMPARE(w.prompter.messages.size(), 1);
    QVERIFY(d->isVisible());
    QVERIFY(!std::filesystem::exists(w.dir.path() / "image") || std::filesystem::is_empty(w.dir.path() / "image"));
  }

  void autoAddOfTheCommandLineOpensTheDialogUnlessTheSectionIsLocked() {
    Window w;
    // The command-line Auto add opens the same dialog and runs its scan.
    w.window->autoAdd();
    QVERIFY(w.actions->autoAddDialog());
    QTRY_VERIFY(!w.actions->autoAddDialog()->scanning());
    w.actions->autoAddDialog()->close();
    QTRY_VERIFY(!w.actions->autoAddDialog());

    w.window->hide();
    w.catalogue->section.setLocked(true);
    w.window->autoAdd();
    // With the Section locked no dialog opens, and the hidden window is shown again.
    QVERIFY(!w.actions->autoAddDialog());
    QVERIFY(w.window->isVisible());
  }
};

QTEST_MAIN(AutoAddDialogTest)
#include "auto_add_dialog_test.moc"
