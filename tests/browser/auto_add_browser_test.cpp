// SPDX-License-Identifier: GPL-3.0-or-later
// Auto add against real browsers: Chromium and Firefox ESR on a private X display with
// openbox, a session bus, the accessibility bus and pages served from 127.0.0.1. The
// page's full address and title are read back, the window in front wins, the "Window"
// picture shows the page's colour, and OK adds the record first in a Subsection of
// another Section's file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/capture/auto_add.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/record.h"
#include "core/storage/settings.h"
#include "gui/capture/auto_add_dialog.h"
#include "gui/mainwindow/capture_actions.h"
#include "gui/mainwindow/command_table.h"
#include "platform/atspi/atspi_tree.h"
#include "platform/x11/desktop_window_system.h"
#include "support/browser_session.h"
#include "support/window_harness.h"

using namespace mevro;
using test::Browser;
using test::BrowserProcess;
using test::shippedDefinition;

namespace {

// The desktop every test shares: started before the application, stopped after it.
struct Desktop {
  test::VirtualDisplay display{{.width = 1280, .height = 1024, .windowManager = true}};
  test::SessionBus bus;
  test::AccessibilityBus accessibility{display, bus};
  test::PageServer pages;
};
Desktop* desktop = nullptr;

constexpr const char* kPagePath = "/путь?q=1";
constexpr const char* kPageAddress = "/%D0%BF%D1%83%D1%82%D1%8C?q=1";
const QColor kPageColour(0x20, 0xc0, 0x20);

bool nearColour(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// Polls a scan until the browser's window shows `title` and the tree gives its address
// (a browser registers with the accessibility bus a moment after its window appears).
PageReading readWhenReady(WindowSystem& windows, AccessibilityTree& tree, const BrowserDefinition& browser,
                          const std::string& titleStart, std::optional<TopLevelWindow>* window = nullptr) {
  PageReading page;
  desktop->display.waitFor(
      [&] {
        const auto front = frontBrowserWindow(windows, browser);
        if (!front || front->title.rfind(titleStart, 0) != 0) return false;
        page = readBrowserPage(tree, windows.windowProcess(front->handle), front->title, browser);
        tree.reset();
        if (window) *window = front;
        return page.status == PageReading::Status::Read;
      },
      std::chrono::seconds(60));
  return page;
}

// A data folder with that index, Section files (in order) and settings, open in the
// window (without a tray).
void openCatalogue(test::WindowHarness& h, const std::string& index, const std::vector<std::string>& sections,
                   const Settings& options) {
  h.dir.write("Label.son", index);
  for (std::size_t i = 0; i < sections.size(); ++i) h.dir.write("Vkl" + std::to_string(i + 1) + ".raz", sections[i]);
  std::string ini;
  for (const auto& e : options.entries) ini += e + "\r\n";
  h.dir.write("mevro.ini", ini);
  h.dir.write("mevrocmd.ini", "commands\r\n");
  h.openWindow();
  h.window->setTrayAvailable(false);
  h.start();
}

// Every path under a folder, relative to it, sorted.
std::vector<std::string> folderContents(const std::filesystem::path& root) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    out.push_back(std::filesystem::relative(entry.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// Scans until the dialog has read an address (a loaded machine may let a bounded call
// time out; the user would press Rescan, and so does the test, a few times at most).
bool scanUntilRead(gui::AutoAddDialog* d) {
  if (d->scanning() && !QSignalSpy(d, &gui::AutoAddDialog::scanFinished).wait(30000)) return false;
  for (int attempt = 0; attempt < 5 && d->TxtUrl->text().isEmpty(); ++attempt) {
    d->CmdReScan->click();
    if (!QSignalSpy(d, &gui::AutoAddDialog::scanFinished).wait(30000)) return false;
  }
  return !d->TxtUrl->text().isEmpty();
}

bool showsThePage(const DibSection& shot) {
  const PixelRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
  return nearColour(QColor(centre.red, centre.green, centre.blue), kPageColour);
}

}  // namespace

Q_DECLARE_METATYPE(mevro::test::Browser)

class AutoAddBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void pageAddressAndTitleAreReadAndTheFrontWindowWins_data() {
    QTest::addColumn<Browser>("browser");
    QTest::newRow("chromium") << Browser::Chromium;
    QTest::newRow("firefox") << Browser::Firefox;
  }
  void pageAddressAndTitleAreReadAndTheFrontWindowWins() {
    QFETCH(Browser, browser);
    const BrowserDefinition definition = shippedDefinition(browser);
    auto windows = desktopWindowSystem();
    atspi::AtspiTree tree;

    BrowserProcess first(desktop->display, desktop->bus, browser, desktop->pages.url(kPagePath));
    std::optional<TopLevelWindow> firstWindow;
    PageReading page = readWhenReady(*windows, tree, definition, encodeOrDie("Путь"), &firstWindow);
    QCOMPARE(page.status, PageReading::Status::Read);
    QCOMPARE(QString::fromStdString(page.address), QString::fromStdString(desktop->pages.url(kPageAddress)));
    QVERIFY(firstWindow);
    QVERIFY(definition.matchesTitle(firstWindow->title));
    QVERIFY(page.pageRect);

    // The shipped address path itself reaches the page's document.
    QVERIFY(tree.open());
    const AccessibleNode frame =
        findBrowserFrame(tree, windows->windowProcess(firstWindow->handle), firstWindow->title);
    QVERIFY(frame);
    const FramePathWalk walk = walkFramePath(tree, frame, definition.framePath);
    QCOMPARE(QString::fromStdString(nodeAddress(tree, walkAddressPath(tree, frame, definition.urlPath, walk.previous))),
             QString::fromStdString(desktop->pages.url(kPageAddress)));
    tree.reset();

    // A second window in front wins; raised again, the first one does.
    BrowserProcess second(desktop->display, desktop->bus, browser, desktop->pages.url("/second"));
    page = readWhenReady(*windows, tree, definition, "second");
    QCOMPARE(QString::fromStdString(page.address), QString::fromStdString(desktop->pages.url("/second")));
    desktop->display.raise(firstWindow->handle);
    page = readWhenReady(*windows, tree, definition, encodeOrDie("Путь"));
    QCOMPARE(QString::fromStdString(page.address), QString::fromStdString(desktop->pages.url(kPageAddress)));
  }

  void privateWindowsAreReadAndKnownAsPrivate_data() { pageAddressAndTitleAreReadAndTheFrontWindowWins_data(); }
  void privateWindowsAreReadAndKnownAsPrivate() {
    QFETCH(Browser, browser);
    const BrowserDefinition definition = shippedDefinition(browser);
    auto windows = desktopWindowSystem();
    atspi::AtspiTree tree;
    BrowserProcess incognito(desktop->display, desktop->bus, browser, desktop->pages.url(kPagePath), true);
    std::optional<TopLevelWindow> window;
    const PageReading page = readWhenReady(*windows, tree, definition, encodeOrDie("Путь"), &window);
    QVERIFY(window);
    // Chromium marks an incognito window in the tree only, Firefox in the window title.
    QVERIFY2(page.privateWindow || isPrivateWindowTitle(window->title), window->title.c_str());
    QCOMPARE(page.status, PageReading::Status::Read);
    QCOMPARE(QString::fromStdString(page.address), QString::fromStdString(desktop->pages.url(kPageAddress)));
  }

  // A data folder from the other system: no browser definitions in brw/, and a browser
  // in force whose windows are not on the screen.
  void aFolderWithoutDefinitionsReadsEitherBrowserAndMarksPrivateWindows_data() {
    pageAddressAndTitleAreReadAndTheFrontWindowWins_data();
  }
  void aFolderWithoutDefinitionsReadsEitherBrowserAndMarksPrivateWindows() {
    QFETCH(Browser, browser);
    test::WindowHarness h;
    openCatalogue(h, " 1\r\nLinks\r\n", {"#News\r\n"}, Settings::defaults());
    h.catalogue->prefs.browser = {"Opera", "opera", "Opera", {"[Frame]"}, {"[Url]"}};
    auto* actions = h.window->findChild<gui::CaptureActions*>();
    auto windows = desktopWindowSystem();
    atspi::AtspiTree probe;
    const std::vector<std::string> before = folderContents(h.dir.path());

    // A private window: read, marked, and pictured only once the user ticks the box.
    {
      BrowserProcess incognito(desktop->display, desktop->bus, browser, desktop->pages.url(kPagePath), true);
      QCOMPARE(readWhenReady(*windows, probe, shippedDefinition(browser), encodeOrDie("Путь")).status,
               PageReading::Status::Read);
      gui::AutoAddDialog* d = actions->openAutoAdd();
      QVERIFY(scanUntilRead(d));
      QCOMPARE(d->TxtUrl->text(), QString::fromStdString(desktop->pages.url(kPageAddress)));
      QVERIFY(d->LblPrivate->isVisible());
      QVERIFY(!d->CheckPic->isChecked());
      QVERIFY(!d->picture());
      d->CheckPic->click();
      QVERIFY(QSignalSpy(d, &gui::AutoAddDialog::scanFinished).wait(30000));
      QVERIFY(d->picture());
      QVERIFY(showsThePage(*d->picture()));
      d->CmdCancel->click();
      QTRY_VERIFY(!actions->autoAddDialog());
      QCOMPARE(folderContents(h.dir.path()), before);
    }

    BrowserProcess page(desktop->display, desktop->bus, browser, desktop->pages.url(kPagePath));
    QCOMPARE(readWhenReady(*windows, probe, shippedDefinition(browser), encodeOrDie("Путь")).status,
             PageReading::Status::Read);
    gui::AutoAddDialog* d = actions->openAutoAdd();
    QVERIFY(scanUntilRead(d));
    QVERIFY(!d->LblPrivate->isVisible());
    QVERIFY(d->picture());
    QVERIFY(showsThePage(*d->picture()));
    d->CmdOK->click();
    QTRY_VERIFY(!actions->autoAddDialog());
    const auto record = splitRecord(h.catalogue->section.lines()[1]);
    QVERIFY(record);
    QCOMPARE(QString::fromStdString(record->address), QString::fromStdString(desktop->pages.url(kPageAddress)));
    QVERIFY(record->description.starts_with(encodeOrDie("Путь")));
    QVERIFY(std::filesystem::is_regular_file(h.dir.path() / "image" / record->picture));
  }

  void dialogTakesTheWindowsPictureAndOkAddsIntoAnotherSection_data() {
    pageAddressAndTitleAreReadAndTheFrontWindowWins_data();
  }
  void dialogTakesTheWindowsPictureAndOkAddsIntoAnotherSection() {
    QFETCH(Browser, browser);
    test::WindowHarness h;
    Settings options = Settings::defaults();
    options.set(kOptPictureArea, "2");
    openCatalogue(h, " 2\r\nLinks\r\nWork\r\n",
                  {"#News\r\n", "#Inbox\r\n#Later\r\nhttp://b*01-01-2020 00:00:00**b\r\n"}, options);
    h.catalogue->prefs.browser = shippedDefinition(browser);
    auto* actions = h.window->findChild<gui::CaptureActions*>();

    BrowserProcess page(desktop->display, desktop->bus, browser, desktop->pages.url(kPagePath));
    auto windows = desktopWindowSystem();
    atspi::AtspiTree probe;
    std::optional<TopLevelWindow> browserWindow;
    QCOMPARE(readWhenReady(*windows, probe, h.catalogue->prefs.browser, encodeOrDie("Путь"), &browserWindow).status,
             PageReading::Status::Read);
    const std::optional<ScreenRect> browserRect = windows->windowRect(browserWindow->handle);
    QVERIFY(browserRect);

    // The user picks the command in a window that is on the screen, in front of the
    // browser's page: it must be gone from the picture.
    h.window->setGeometry((browserRect->left + browserRect->right) / 2 - 200,
                          (browserRect->top + browserRect->bottom) / 2 - 150, 400, 300);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.window->commands().trigger(gui::Command::AutoAddUrl);
    gui::AutoAddDialog* d = actions->autoAddDialog();
    QVERIFY(d);
    if (d->scanning()) QVERIFY(QSignalSpy(d, &gui::AutoAddDialog::scanFinished).wait(30000));
    // A browser slowed down by a loaded machine may let a bounded call time out: the user
    // would press Rescan, and so does the test, a few times at most.
    for (int attempt = 0; attempt < 5 && d->TxtUrl->text().isEmpty(); ++attempt) {
      d->CmdReScan->click();
      QVERIFY(QSignalSpy(d, &gui::AutoAddDialog::scanFinished).wait(30000));
    }
    QCOMPARE(d->TxtUrl->text(), QString::fromStdString(desktop->pages.url(kPageAddress)));
    QVERIFY2(d->TxtOpisanie->text().startsWith(QStringLiteral("Путь")), qPrintable(d->TxtOpisanie->text()));
    QVERIFY(d->OptWindow->isChecked());
    QVERIFY(d->picture());
    const DibSection& shot = *d->picture();
    const PixelRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
    QVERIFY2(nearColour(QColor(centre.red, centre.green, centre.blue), kPageColour),
             qPrintable(QStringLiteral("centre %1,%2,%3 of a %4x%5 picture")
                            .arg(centre.red)
                            .arg(centre.green)
                            .arg(centre.blue)
                            .arg(shot.width())
                            .arg(shot.height())));

    d->ComboSection->setCurrentIndex(1);
    emit d->ComboSection->activated(1);
    d->ComboSubSection->setCurrentIndex(1);
    d->CmdOK->click();
    QTRY_VERIFY(!actions->autoAddDialog());
    const Lines lines = readLines(h.dir.path() / "Vkl2.raz").value_or(Lines{});
    QCOMPARE(lines.size(), std::size_t{4});
    const auto record = splitRecord(lines[2]);
    QVERIFY(record);
    QCOMPARE(QString::fromStdString(record->address), QString::fromStdString(desktop->pages.url(kPageAddress)));
    QVERIFY(record->picture.ends_with(".jpg"));
    const QImage jpeg(QString::fromStdString((h.dir.path() / "image" / record->picture).string()));
    QVERIFY(!jpeg.isNull());
    QVERIFY(nearColour(jpeg.pixelColor(jpeg.width() / 2, jpeg.height() / 2), kPageColour));
  }
};

int main(int argc, char** argv) {
  // The desktop first: the application connects to its display and buses.
  std::unique_ptr<Desktop> session;
  try {
    session = std::make_unique<Desktop>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot start the test desktop: %s\n", e.what());
    return 1;
  }
  desktop = session.get();
  ::setenv("DISPLAY", desktop->display.name().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", desktop->bus.address().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The accessibility bus answers, and accessibility is on before any browser starts.
  if (!test::accessibilityOn()) {
    std::fprintf(stderr, "the accessibility bus did not answer\n");
    return 1;
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    AutoAddBrowserTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  return result;
}

#include "auto_add_browser_test.moc"
