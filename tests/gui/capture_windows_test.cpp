// SPDX-License-Identifier: GPL-3.0-or-later
// Other programs' windows in the window: the browser window manager and the preview of
// a record's picture, on the in-memory window system.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "core/storage/settings.h"
#include "gui/capture/browser_window_manager.h"
#include "gui/capture/preview_window.h"
#include "gui/common/mnemonics.h"
#include "gui/mainwindow/capture_actions.h"
#include "gui/mainwindow/record_details_widget.h"
#include "platform/fake/fake_window_system.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::BrowserDefinition;
using mevro::FakeWindowSystem;
using mevro::LanguageTable;
using mevro::gui::BrowserWindowManager;
using mevro::gui::CaptureActions;
using mevro::gui::PreviewWindow;

namespace {

// Builds a browser definition with only its title marker set. A window counts as a browser window
// when its title holds the marker in any letter case: "news - MOZILLA FIREFOX" matches "Mozilla
// Firefox", while "xterm" does not.
BrowserDefinition browserMarked(const char* marker) {
  BrowserDefinition b;
  b.titleMarker = marker;
  return b;
}

// Gathers the text of one column, row by row from the top, so a whole column can be compared in
// one QCOMPARE.
QStringList column(const QTreeWidget* list, int col) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
  return out;
}

// setCurrentItem alone does not emit itemClicked, so the signal is emitted by hand to make the
// manager react as it would to a mouse click.
void clickRow(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  list->setCurrentItem(item);
  emit list->itemClicked(item, 0);
}

// Main window over a folder holding one Section, "Links", with one "#News" Subsection and one
// record, plus the default options and a command file. After start() the capture actions are given
// the fake window system, so the menu commands see only the windows that a test opens.
struct Window : mevro::test::WindowHarness {
  Window() {
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n");
    std::string options;
    // Each default settings entry becomes one CRLF-ended line of mevro.ini.
    for (const auto& e : mevro::Settings::defaults().entries) options += e + "\r\n";
    dir.write("mevro.ini", options);
    dir.write("mevrocmd.ini", "commands\r\n");
    openWindow();
    window->setTrayAvailable(false);
    start();
    actions = window->findChild<CaptureActions*>();
    // This must happen before any capture command is triggered, or the command would not see the
    // fake windows.
    actions->setWindowSystem(&windows);
  }
  FakeWindowSystem windows;
  CaptureActions* actions = nullptr;
};

}  // namespace

class CaptureWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // The fake puts the newest window in front, and the manager lists windows front to back. The
  // three opens therefore give the rows second, then first; xterm is left out, and column 0 shows
  // each handle as a decimal number.
  void managerListsTheBrowsersWindowsAndClosesTheChosenOne() {
    FakeWindowSystem windows;
    const auto first = windows.open("Start - Mozilla Firefox");
    windows.open("xterm");
    const auto second = windows.open("news - MOZILLA FIREFOX");  // now in front
    LanguageTable english;
    QPointer<BrowserWindowManager> manager =
        BrowserWindowManager::open(windows, browserMarked("Mozilla Firefox"), english, nullptr);
    QVERIFY(manager);
    QCOMPARE(manager->objectName(), QStringLiteral("FrmIEManager"));
    QCOMPARE(manager->windowTitle(), QStringLiteral("IE Windows Manager"));
    QCOMPARE(column(manager->list(), 0), QStringList({QString::number(second), QString::number(first)}));
    QCOMPARE(column(manager->list(), 1), QStringList({"news - MOZILLA FIREFOX", "Start - Mozilla Firefox"}));
    QCOMPARE(manager->closeButton()->text(), QStringLiteral("Close window"));
    // The fake's default limits allow listing and closing, so the manager has nothing to explain.
    QVERIFY(manager->note()->isHidden());  // this desktop allows everything

    // Close waits for a row to be chosen, and again after each close.
    QVERIFY(!manager->closeButton()->isEnabled());
    // Row 1 is "Start - Mozilla Firefox", the window whose handle is first.
    clickRow(manager->list(), 1);
    QVERIFY(manager->closeButton()->isEnabled());
    manager->closeButton()->click();
    // closeRequests records every handle the manager asked to close. By default the fake also
    // removes the window, so its row goes and the choice is cleared.
    QCOMPARE(windows.closeRequests, std::vector<mevro::WindowHandle>{first});
    QCOMPARE(column(manager->list(), 1), QStringList({"news - MOZILLA FIREFOX"}));
    QVERIFY(!manager->closeButton()->isEnabled());

    // A window that stays open after the request comes back with Refresh.
    windows.closeRemoves = false;
    // Only "news" is left, at row 0. Closing it empties the list even though the fake keeps the
    // window open.
    clickRow(manager->list(), 0);
    manager->closeButton()->click();
    // The QPointer turns null only once the manager is deleted rather than hidden. QTRY_VERIFY
    // runs the event loop until that happens.
    QTRY_VERIFY(manager.isNull());  // the last row went: the manager closed itself
    QCOMPARE(windows.closeRequests.back(), second);
  }

  void managerWorksFromTheKeyboard() {
    // Mnemonic handling is set up before the manager is built. The checks below rely on its button
    // captions carrying Alt letters.
    mevro::gui::manageMnemonics();
    FakeWindowSystem windows;
    const auto first = windows.open("one - Chromium");
    const auto second = windows.open("two - Chromium");
    windows.open("three - Chromium");
    LanguageTable english;
    QPointer<BrowserWindowManager> manager =
        BrowserWindowManager::open(windows, browserMarked("Chromium"), english, nullptr);
    QVERIFY(manager);
    // Key clicks only reach an active window, so the test waits for activation before typing.
    QApplication::setActiveWindow(manager);
    QVERIFY(QTest::qWaitForWindowActive(manager));
    auto* list = manager->findChild<QTreeWidget*>(QStringLiteral("LV1"));
    auto* close = manager->findChild<QPushButton*>(QStringLiteral("CmdDel"));
    QVERIFY(list && close);
    // "Close window" carries its Alt+letter, distinct from the other buttons'.
    const QChar letter = mevro::gui::mnemonicOf(close->text());
    QVERIFY2(!letter.isNull(), qPrintable(close->text()));
    for (const char* other : {"CmdRefresh", "CmdExit"})
      QVERIFY(mevro::gui::mnemonicOf(manager->findChild<QPushButton*>(QLatin1String(other))->text()) != letter);

    // The arrow keys choose a row, which Close window then closes.
    list->setFocus();
    QVERIFY(!close->isEnabled());
    // The rows are three, two, one (newest first). Whether the first Down lands on row 0 or row 1
    // depends on whether the list had a current item. So two Downs end on row 1 ("two") or row 2
    // ("one"), which is why either handle is accepted below.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(close->isEnabled());
    // The handle is read back from the decimal text in column 0.
    const auto chosen = static_cast<mevro::WindowHandle>(list->currentItem()->text(0).toUInt());
    QVERIFY(chosen == first || chosen == second);
    // The button first shows itself pressed and only then clicks. The close request arrives later,
    // so it is polled for.
    QTest::keyClick(manager, letter.toLatin1(), Qt::AltModifier);  // the button shows its press first
    QTRY_COMPARE(windows.closeRequests, std::vector<mevro::WindowHandle>{chosen});
    // Three rows less the closed one.
    QCOMPARE(list->topLevelItemCount(), 2);
    // Again nothing is chosen until the keys choose the next row.
    QVERIFY(!close->isEnabled());
    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY(close->isEnabled());
    manager->close();
  }

  // Captions come from the loaded language table. The file is written in binary mode, so each line
  // ends exactly in CRLF with no newline translation.
  void managerSpeaksTheLanguageInUse() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path file = dir.filePath(QStringLiteral("Russian.lng")).toStdString();
    {
      std::ofstream out(file, std::ios::binary);
      for (const auto& line : mevro::russianLanguageFile()) out << line << "\r\n";
    }
    LanguageTable russian;
    russian.load(file);
    FakeWindowSystem windows;
    windows.open("page - Chromium");
    QPointer<BrowserWindowManager> manager =
        BrowserWindowManager::open(windows, browserMarked("Chromium"), russian, nullptr);
    QVERIFY(manager);
    auto* list = manager->findChild<QTreeWidget*>(QStringLiteral("LV1"));
    const QStringList shown = {manager->windowTitle(), list->headerItem()->text(0), list->headerItem()->text(1)};
    // russianText yields UTF-8 bytes, which are turned into a QString for the comparison.
    auto ru = [](mevro::Text t) { return QString::fromUtf8(mevro::russianText(t).data()); };
    QCOMPARE(shown, QStringList({ru(mevro::Text::BrowserWindowsTitle), ru(mevro::Text::HandleColumn),
                                 ru(mevro::Text::TitleColumn)}));
    // No Latin letter may remain, so no English caption stays behind in place of a translated one.
    for (const QString& caption : shown)
      QVERIFY2(!caption.contains(QRegularExpression("[A-Za-z]")), qPrintable(caption));
    manager->close();
  }

  // open returns null when no window matches the marker. With a matching window it opens, and
  // after that window is gone, Refresh empties the list and the manager deletes itself.
  void managerClosesItselfWhenNoBrowserWindowIsOpen() {
    FakeWindowSystem windows;
    windows.open("xterm");
    LanguageTable english;
    QVERIFY(!BrowserWindowManager::open(windows, browserMarked("Chromium"), english, nullptr));

    const auto page = windows.open("page - Chromium");
    QPointer<BrowserWindowManager> manager =
        BrowserWindowManager::open(windows, browserMarked("Chromium"), english, nullptr);
    QVERIFY(manager);
    windows.destroy(page);
    manager->refreshButton()->click();
    QTRY_VERIFY(manager.isNull());
  }

  void managerSaysWhatTheDesktopDoesNotAllowAndOffersNoClosingThere() {
    FakeWindowSystem windows;
    // The desktop name given here is the one the note below quotes.
    windows.limits = {"GNOME", false, false, false, true};
    const auto page = windows.open("page - Chromium");
    LanguageTable english;
    QPointer<BrowserWindowManager> manager =
        BrowserWindowManager::open(windows, browserMarked("Chromium"), english, nullptr);
    QVERIFY(manager);
    QCOMPARE(column(manager->list(), 1), QStringList({"page - Chromium"}));
    QVERIFY(!manager->note()->isHidden());
    QCOMPARE(manager->note()->text(),
             QStringLiteral("This desktop (GNOME) does not let programs list the windows of others: shown are the "
                            "browser windows that report themselves on the accessibility bus.\n"
                            "Closing browser windows is not offered on this desktop (GNOME)."));
    // Even with a row chosen, Close stays disabled. Clicking a disabled button does nothing, so no
    // request is recorded and the row stays.
    clickRow(manager->list(), 0);
    QVERIFY(!manager->closeButton()->isEnabled());
    manager->closeButton()->click();
    QVERIFY(windows.closeRequests.empty());
    QCOMPARE(manager->list()->topLevelItemCount(), 1);

    // An empty list proves nothing there: the manager stays, with its note.
    windows.destroy(page);
    manager->refreshButton()->click();
    QVERIFY(!manager.isNull());
    QCOMPARE(manager->list()->topLevelItemCount(), 0);
    // Even with no browser window at all, open returns a manager under these limits, and its note
    // is shown.
    QPointer<BrowserWindowManager> empty =
        BrowserWindowManager::open(windows, browserMarked("Chromium"), english, nullptr);
    QVERIFY(empty);
    QVERIFY(!empty->note()->isHidden());
    // Neither manager closes itself here, so both are deleted explicitly.
    delete empty;
    delete manager;
  }

  // The manager lists windows by the browser set in the preferences: only the window titled with
  // "Chromium" appears, not the Firefox one. Exit closes it, and the capture actions then hold no
  // manager.
  void mainWindowOpensTheManagerForTheBrowserInForce() {
    Window w;
    w.catalogue->prefs.browser.titleMarker = "Chromium";
    w.windows.open("one - Mozilla Firefox");
    w.windows.open("two - Chromium");
    const auto m = menusOf(*w.window);
    QVERIFY(m.mnuToolsTask->isVisible());
    QVERIFY(m.mnuPopMenuIEManager->isVisible());
    m.mnuPopMenuIEManager->trigger();
    BrowserWindowManager* manager = w.actions->browserManager();
    QVERIFY(manager);
    QVERIFY(manager->isVisible());
    QCOMPARE(column(manager->list(), 1), QStringList({"two - Chromium"}));
    manager->exitButton()->click();
    QTRY_VERIFY(!w.actions->browserManager());
  }

  void recordPictureOpensThePreviewWhichEscapeOrTheRightButtonClose() {
    Window w;
    auto* details = controlsOf(*w.window).recordDetails;
    QLabel* logo = details->findChild<QLabel*>(QStringLiteral("ImgLogo"));
    QVERIFY(logo);
    // The default picture opens nothing.
    QTest::mouseClick(logo, Qt::LeftButton);
    QVERIFY(!w.window->findChild<PreviewWindow*>());

    QPixmap picture(30, 20);
    picture.fill(Qt::red);
    // After a real picture is set, a click opens a frameless "FrmPrev" whose label keeps the
    // picture's own 30 by 20 size. Escape closes and deletes it.
    details->setRecordPicture(picture);
    QTest::mouseClick(logo, Qt::LeftButton);
    QPointer<PreviewWindow> preview = w.window->findChild<PreviewWindow*>();
    QVERIFY(preview);
    QCOMPARE(preview->objectName(), QStringLiteral("FrmPrev"));
    QVERIFY(preview->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(preview->picture()->pixmap().size(), QSize(30, 20));
    QTest::keyClick(preview, Qt::Key_Escape);
    QTRY_VERIFY(preview.isNull());

    // showPreview opens the same window without a click. A right click on the picture closes it
    // too.
    preview = w.actions->showPreview();
    QVERIFY(preview);
    QTest::mouseClick(preview->picture(), Qt::RightButton);
    QTRY_VERIFY(preview.isNull());
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn.
QTEST_MAIN(CaptureWindowsTest)
#include "capture_windows_test.moc"
