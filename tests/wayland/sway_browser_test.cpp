// SPDX-License-Identifier: GPL-3.0-or-later
// Capture on a wlroots desktop: headless sway with gaps around its windows, a session bus,
// the accessibility bus and pages served from 127.0.0.1, with Chromium and Firefox ESR as
// native Wayland clients and the program itself on Wayland. Auto add reads the page's
// full address and title and pictures the page (placed where its window stands), and the
// window list lists a browser window that closing then closes.
#include <QGuiApplication>
#include <QTest>

#include <cstdio>
#include <memory>

#include "core/capture/auto_add.h"
#include "core/capture/browser_windows.h"
#include "core/storage/codepage.h"
#include "platform/x11/desktop_window_system.h"
#include "support/browser_session.h"
#include "support/temp_dir.h"
#include "support/wayland_session.h"

using namespace mevro;
using test::Browser;
using test::BrowserProcess;
using test::shippedDefinition;

namespace {

constexpr int kGaps = 48;

struct Desktop {
  test::WaylandSession sway{{.width = 1280, .height = 1024, .gaps = kGaps}};
  test::PageServer pages;
};
Desktop* desktop = nullptr;

constexpr const char* kPagePath = "/путь?q=1";
constexpr const char* kPageAddress = "/%D0%BF%D1%83%D1%82%D1%8C?q=1";
constexpr PixelRgb kPageColour{0x20, 0xc0, 0x20};
// A browser registers with the accessibility bus a while after its window shows.
constexpr std::chrono::seconds kBrowserTimeout(90);

bool isPageColour(PixelRgb p) {
  const auto near = [](int a, int b) { return std::abs(a - b) < 24; };
  return near(p.red, kPageColour.red) && near(p.green, kPageColour.green) && near(p.blue, kPageColour.blue);
}

std::string describe(PixelRgb p) {
  return std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue);
}
std::string describe(const ScreenRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

Q_DECLARE_METATYPE(mevro::test::Browser)

class SwayBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void theProgramRunsOnWaylandAndTheDesktopSaysWhatItOffers() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    auto windows = desktopWindowSystem();
    const WindowSystemAbilities offered = windows->abilities();
    QCOMPARE(QString::fromStdString(offered.desktop), QStringLiteral("sway"));
    QVERIFY(offered.listsWindows);
    QVERIFY(offered.closesWindows);
    QVERIFY(offered.knowsWindowRects);
    QVERIFY(offered.picturesScreen);
    QVERIFY(desktopAccessibilityTree()->open());
    // The whole screen is the output, in sway's background colour outside any window.
    const WindowHandle screen = windows->desktopWindow();
    QCOMPARE(windows->windowRect(screen), (ScreenRect{0, 0, 1280, 1024}));
    const auto shot = windows->capture({0, 0, 1280, 1024});
    QVERIFY(shot);
    QCOMPARE(shot->width(), 1280);
    QVERIFY(!isPageColour(shot->pixel(5, 5)));
  }

  void autoAddReadsThePageAndPicturesIt_data() {
    QTest::addColumn<Browser>("browser");
    QTest::newRow("chromium") << Browser::Chromium;
    QTest::newRow("firefox") << Browser::Firefox;
  }
  void autoAddReadsThePageAndPicturesIt() {
    QFETCH(Browser, browser);
    const BrowserDefinition definition = shippedDefinition(browser);
    auto windows = desktopWindowSystem();
    auto tree = desktopAccessibilityTree();
    test::TempDir dir("mevro-sway-scan");
    BrowserProcess running(desktop->sway.clientEnvironment(), browser, desktop->pages.url(kPagePath), false, true);

    BrowserScan scan;
    const bool read = test::WaylandSession::waitFor(
        [&] {
          scan = scanBrowser(*windows, *tree, definition, {}, dir / "tmp.bmp");
          tree->reset();
          return scan.window && scan.window->title.starts_with(encodeOrDie("Путь")) &&
                 scan.page.status == PageReading::Status::Read && scan.picture;
        },
        kBrowserTimeout);
    QVERIFY2(read, scan.window ? scan.window->title.c_str() : "no browser window");
    QCOMPARE(QString::fromStdString(scan.page.address), QString::fromStdString(desktop->pages.url(kPageAddress)));
    QVERIFY(definition.matchesTitle(scan.window->title));
    QVERIFY(windows->windowProcess(scan.window->handle) > 0);

    // The window stands inside sway's gaps; the page area is placed inside it.
    const auto window = windows->windowRect(scan.window->handle);
    QCOMPARE(window, (ScreenRect{kGaps, kGaps, 1280 - kGaps, 1024 - kGaps}));
    QVERIFY(scan.page.pageRect);
    QVERIFY(scan.page.pageRect->intersected(*window) == *scan.page.pageRect);
    QVERIFY(scan.page.pageRect->top > window->top);  // below the browser's own bars
    const std::string where = "page " + describe(*scan.page.pageRect) + " in window " + describe(*window);
    const DibSection& page = *scan.picture;
    QCOMPARE(page.width(), scan.page.pageRect->width());
    QCOMPARE(page.height(), scan.page.pageRect->height());
    // Near its corners (the right edge may hold a scroll bar) the picture is the page.
    for (const auto& [x, y] :
         {std::pair{2, 2}, {page.width() - 40, 2}, {page.width() / 2, page.height() / 2}, {2, page.height() - 3}})
      QVERIFY2(
          isPageColour(page.pixel(x, y)),
          (where + " at " + std::to_string(x) + "," + std::to_string(y) + ": " + describe(page.pixel(x, y))).c_str());

    // The "Window" picture is the whole window, the page in it.
    AutoAddSettings whole;
    whole.area = PictureArea::Window;
    const BrowserScan windowScan = scanBrowser(*windows, *tree, definition, whole, dir / "tmp.bmp");
    tree->reset();
    QVERIFY(windowScan.picture);
    QCOMPARE(windowScan.picture->width(), window->width());
    QCOMPARE(windowScan.picture->height(), window->height());
    QVERIFY(isPageColour(windowScan.picture->pixel(window->width() / 2, window->height() - 10)));
  }

  void theWindowListListsABrowserWindowAndClosingClosesIt_data() { autoAddReadsThePageAndPicturesIt_data(); }
  void theWindowListListsABrowserWindowAndClosingClosesIt() {
    QFETCH(Browser, browser);
    const BrowserDefinition definition = shippedDefinition(browser);
    auto windows = desktopWindowSystem();
    BrowserProcess running(desktop->sway.clientEnvironment(), browser, desktop->pages.url("/second"), false, true);

    std::vector<TopLevelWindow> listed;
    QVERIFY(test::WaylandSession::waitFor(
        [&] {
          listed = browserWindows(windows->topLevelWindows(), definition);
          return listed.size() == 1 && listed.front().title.starts_with("second");
        },
        kBrowserTimeout));
    const WindowHandle handle = listed.front().handle;
    QCOMPARE(windows->windowTitle(handle), listed.front().title);
    QVERIFY(windows->windowOnScreen(handle));

    QVERIFY(windows->closeWindow(handle));
    QVERIFY(test::WaylandSession::waitFor(
        [&] { return browserWindows(windows->topLevelWindows(), definition).empty(); }, kBrowserTimeout));
    QVERIFY(!windows->closeWindow(handle));
  }
};

int main(int argc, char** argv) {
  // The desktop first: the application connects to its compositor and buses.
  std::unique_ptr<Desktop> session;
  try {
    session = std::make_unique<Desktop>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot start the test desktop: %s\n", e.what());
    return 1;
  }
  desktop = session.get();
  desktop->sway.exportEnvironment();
  // The accessibility bus answers, and accessibility is on before any browser starts.
  if (!test::accessibilityOn()) {
    std::fprintf(stderr, "the accessibility bus did not answer\n");
    return 1;
  }
  int result = 0;
  {
    QGuiApplication app(argc, argv);
    SwayBrowserTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  return result;
}

#include "sway_browser_test.moc"
