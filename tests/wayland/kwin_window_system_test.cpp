// SPDX-License-Identifier: GPL-3.0-or-later
// The KWin window system against a real KWin: `kwin_wayland --virtual` on a session bus of
// the test's own, with Chromium and Firefox ESR as its Wayland clients on pages served
// from 127.0.0.1. A Qt program on that session with XDG_CURRENT_DESKTOP=KDE gets the KWin
// window system; the window list gives each browser window with its process and
// rectangle, the accessibility bus gives its page's address, the picture of the window
// holds the page's colour, and closing closes it.
// A desktop file in the test's own data folder grants this program KWin's screenshot
// interface, as the desktop file Mevro installs grants it to Mevro.
#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/capture/auto_add.h"
#include "core/storage/codepage.h"
#include "platform/atspi/atspi_tree.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/x11/desktop_window_system.h"
#include "support/browser_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace mevro;
using test::Browser;
using test::shippedDefinition;

namespace {

constexpr const char* kSocket = "mevro-kwin-test";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

bool near(PixelRgb pixel, PixelRgb expected) {
  return std::abs(pixel.red - expected.red) < 24 && std::abs(pixel.green - expected.green) < 24 &&
         std::abs(pixel.blue - expected.blue) < 24;
}

// KWin and what it needs: a runtime folder, a data folder holding the desktop file that
// grants this program ScreenShot2, a bus, and the accessibility bus of the session.
struct KWinSession {
  test::TempDir runtime{"mevro-kwin-run"};
  test::TempDir home{"mevro-kwin-home"};
  test::SessionBus bus;
  std::unique_ptr<test::ChildProcess> kwin;
  test::Environment clients;
  std::unique_ptr<test::AccessibilityBus> accessibility;

  KWinSession() {
    ::chmod(runtime.path().c_str(), 0700);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::filesystem::create_directories(home / "data/applications");
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "cache");
    std::ofstream(home / "data/applications/io.github.mevro.KWinTest.desktop")
        << "[Desktop Entry]\nType=Application\nName=Mevro KWin test\nExec=" << self
        << "\nNoDisplay=true\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
    // KWin's binary carries a file capability (CAP_SYS_RESOURCE) that a container's
    // bounding set may lack, and then the kernel refuses to start it; a copy carries none.
    const char* installed = "/usr/bin/kwin_wayland";
    if (!std::filesystem::exists(installed)) throw std::runtime_error("kwin_wayland is not installed (kwin-wayland)");
    std::filesystem::copy_file(installed, home / "kwin_wayland");
    clients = bus.environment();
    clients["XDG_RUNTIME_DIR"] = runtime.path().string();
    clients["XDG_DATA_HOME"] = (home / "data").string();
    clients["XDG_CONFIG_HOME"] = (home / "config").string();
    clients["XDG_CACHE_HOME"] = (home / "cache").string();
    clients["WAYLAND_DISPLAY"] = kSocket;
    kwin = std::make_unique<test::ChildProcess>(test::ChildProcess::Options{
        {(home / "kwin_wayland").string(), "--virtual", "--socket", kSocket, "--width", std::to_string(kScreenWidth),
         "--height", std::to_string(kScreenHeight), "--no-lockscreen", "--no-global-shortcuts"},
        clients,
        std::getenv("MEVRO_TEST_SHOW_KWIN") != nullptr,
        false});
    for (const auto& [key, value] : clients) ::setenv(key.c_str(), value.c_str(), 1);
    accessibility = std::make_unique<test::AccessibilityBus>(clients);
    if (!test::waitUntil([&] { return std::filesystem::exists(runtime / kSocket); }, std::chrono::seconds(60)))
      throw std::runtime_error("kwin_wayland --virtual opened no Wayland socket");
  }
};
KWinSession* session = nullptr;

struct Listed {
  TopLevelWindow window;
  ScreenRect rect;
};

// Waits until KWin lists a window of `pid` whose title starts with `title`.
std::optional<Listed> waitForWindow(kwin::KWinWindowSystem& windows, pid_t pid, const std::string& title) {
  std::optional<Listed> found;
  test::waitUntil(
      [&] {
        for (const auto& w : windows.topLevelWindows()) {
          if (windows.windowProcess(w.handle) != pid || w.title.rfind(title, 0) != 0) continue;
          const auto rect = windows.windowRect(w.handle);
          if (!rect || rect->empty()) continue;
          found = Listed{w, *rect};
          return true;
        }
        return false;
      },
      std::chrono::seconds(60), -1, {}, std::chrono::milliseconds(100));
  return found;
}

}  // namespace

Q_DECLARE_METATYPE(mevro::test::Browser)

class KWinWindowSystemTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(test::waitUntil(
                 [] {
                   auto* bus = QDBusConnection::sessionBus().interface();
                   return bus && bus->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
                 },
                 std::chrono::seconds(60)),
             "kwin_wayland --virtual did not come up on its session bus");
    QVERIFY(session->kwin->running());
  }

  // The program runs as KWin's Wayland client; on a Plasma session it asks KWin.
  void aPlasmaWaylandSessionGetsTheKWinWindowSystem() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QCOMPARE(desktopWindowSystem()->abilities().desktop, std::string("KDE Plasma (Wayland)"));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const std::string other = desktopWindowSystem()->abilities().desktop;
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    QVERIFY(other != "KDE Plasma (Wayland)");
  }

  void browserWindowsAreListedPicturedAndClosed_data() {
    QTest::addColumn<Browser>("browser");
    QTest::newRow("chromium") << Browser::Chromium;
    QTest::newRow("firefox") << Browser::Firefox;
  }
  void browserWindowsAreListedPicturedAndClosed() {
    QFETCH(Browser, browser);
    auto windows = kwin::KWinWindowSystem::connect();
    QVERIFY(windows);
    QCOMPARE(windows->abilities(), (WindowSystemAbilities{"KDE Plasma (Wayland)", true, true, true, true}));
    test::PageServer pages;
    test::BrowserProcess process(session->clients, browser, pages.url("/путь?q=1"), false, true);

    const auto listed = waitForWindow(*windows, process.pid(), encodeOrDie("Путь"));
    QVERIFY2(listed, qPrintable(windows->lastError()));
    // The page has been drawn once the middle of the window shows its colour.
    const PixelRgb green{0x20, 0xc0, 0x20};
    std::optional<DibSection> shot;
    QVERIFY2(test::waitUntil(
                 [&] {
                   shot = windows->capture(listed->rect);
                   return shot && near(shot->pixel(shot->width() / 2, shot->height() / 2), green);
                 },
                 std::chrono::seconds(30), -1, {}, std::chrono::milliseconds(200)),
             qPrintable(windows->lastError()));
    QCOMPARE(shot->width(), listed->rect.width());
    QCOMPARE(shot->height(), listed->rect.height());

    // Auto add's scan finds it in front, reads its page through the accessibility bus and
    // pictures the page area, which the tree gives from the corner of the browser's
    // surface: placed where it stands, it lies inside the window, all in the page's colour.
    test::TempDir folder("mevro-kwin-capture");
    atspi::AtspiTree tree;
    BrowserScan scan;
    test::waitUntil(
        [&] {
          scan = scanBrowser(*windows, tree, shippedDefinition(browser), AutoAddSettings{}, folder / "tmp.bmp");
          tree.reset();
          return scan.page.status == PageReading::Status::Read;
        },
        std::chrono::seconds(60), -1, {}, std::chrono::milliseconds(200));
    QVERIFY(scan.window);
    QCOMPARE(scan.window->handle, listed->window.handle);
    QCOMPARE(QString::fromStdString(scan.page.address),
             QString::fromStdString(pages.url("/%D0%BF%D1%83%D1%82%D1%8C?q=1")));
    QVERIFY(scan.page.pageRect);
    const ScreenRect area = *scan.page.pageRect;
    QCOMPARE(area.intersected(listed->rect), area);
    QVERIFY(scan.picture);
    QCOMPARE(scan.picture->width(), area.width());
    QCOMPARE(scan.picture->height(), area.height());
    // (Left of a scroll bar the page may show on the right.)
    for (const auto& [x, y] :
         {std::pair{2, 2}, {area.width() - 24, 2}, {2, area.height() - 3}, {area.width() - 24, area.height() - 3}})
      QVERIFY2(near(scan.picture->pixel(x, y), green), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // An area reaching past the screen is cut to it.
    const auto corner =
        windows->capture({kScreenWidth - 10, kScreenHeight - 20, kScreenWidth + 50, kScreenHeight + 50});
    QVERIFY(corner);
    QCOMPARE(corner->width(), 10);
    QCOMPARE(corner->height(), 20);
    QVERIFY(!windows->capture({kScreenWidth, 0, kScreenWidth + 10, 10}));

    // Closing asks the browser as its close button would: the window goes, and with its
    // only window the browser ends.
    QVERIFY(windows->closeWindow(listed->window.handle));
    QVERIFY(test::waitUntil(
        [&] {
          for (const auto& w : windows->topLevelWindows())
            if (w.handle == listed->window.handle) return false;
          return true;
        },
        std::chrono::seconds(30), -1, {}, std::chrono::milliseconds(100)));
    QVERIFY(!windows->windowRect(listed->window.handle));
    QVERIFY(!windows->closeWindow(listed->window.handle));
  }

  // Our report object believes KWin only: a call from anyone else is refused.
  void aReportFromAnotherProgramIsRefused() {
    auto windows = kwin::KWinWindowSystem::connect();
    QVERIFY(windows);
    QDBusConnection other = QDBusConnection::connectToBus(QString::fromStdString(session->bus.address()),
                                                          QStringLiteral("mevro-kwin-test-other"));
    QVERIFY(other.isConnected());
    QDBusMessage forged =
        QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), windows->reportPath(),
                                       QStringLiteral("io.github.mevro.KWinReport"), QStringLiteral("report"));
    forged << QString() << QStringLiteral("{\"windows\":[]}");
    const QDBusMessage answer = other.call(forged, QDBus::BlockWithGui, 5000);
    QCOMPARE(answer.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    QDBusConnection::disconnectFromBus(QStringLiteral("mevro-kwin-test-other"));
  }
};

// KWin starts before the application, which connects to it as a Wayland client.
int main(int argc, char** argv) {
  try {
    session = new KWinSession;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "FAIL: %s\n", e.what());
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  int rc = 0;
  {
    QGuiApplication app(argc, argv);
    KWinWindowSystemTest test;
    rc = QTest::qExec(&test, argc, argv);
  }
  delete session;
  return rc;
}
#include "kwin_window_system_test.moc"
