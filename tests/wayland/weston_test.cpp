// SPDX-License-Identifier: GPL-3.0-or-later
// The window on weston (headless): a Wayland desktop that lets no program list, close or
// picture other programs' windows, and has no Screenshot portal. The window system the
// program chooses there says so, and Auto add and the browser window manager offer
// nothing that cannot work and say why.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/storage/settings.h"
#include "gui/capture/auto_add_dialog.h"
#include "gui/capture/browser_window_manager.h"
#include "gui/mainwindow/capture_actions.h"
#include "gui/mainwindow/command_table.h"
#include "platform/x11/desktop_window_system.h"
#include "support/child_process.h"
#include "support/virtual_display.h"
#include "support/window_harness.h"

using mevro::gui::AutoAddDialog;
using mevro::gui::CaptureActions;
using mevro::gui::Command;

namespace {

// Each test builds its own main window over a fresh folder: the files are written before
// openWindow() reads them, the tray is turned off before start(), and the browser title marker is
// set afterwards so Auto add looks for windows titled with "Chromium".
struct Window : mevro::test::WindowHarness {
  Window() {
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n");
    std::string options;
    // The options file holds every default setting, one per CRLF-terminated line.
    for (const auto& e : mevro::Settings::defaults().entries) options += e + "\r\n";
    dir.write("mevro.ini", options);
    dir.write("mevrocmd.ini", "commands\r\n");
    openWindow();
    window->setTrayAvailable(false);
    start();
    catalogue->prefs.browser.titleMarker = "Chromium";
    // Stays null if the window has no CaptureActions child; the tests dereference it without a
    // check.
    actions = window->findChild<CaptureActions*>();
  }
  CaptureActions* actions = nullptr;
};

}  // namespace

class WestonTest : public QObject {
  Q_OBJECT

 private slots:
  // Weston offers nothing, so the chosen window system reports the plain "Wayland" desktop with
  // all four abilities false.
  void theWindowSystemChosenSaysWhatIsNotPossible() {
    QVERIFY(QGuiApplication::platformName().startsWith(QStringLiteral("wayland")));
    auto windows = mevro::desktopWindowSystem();
    QCOMPARE(windows->abilities(), (mevro::WindowSystemAbilities{"Wayland", false, false, false, false}));
    // The desktop window still has a rectangle, but capturing it yields no picture.
    QVERIFY(!windows->capture(*windows->windowRect(windows->desktopWindow())));
    QVERIFY(!windows->closeWindow(1));
  }

  void autoAddOffersNoPictureAndSaysWhyNoWindowWasFound() {
    Window w;
    w.window->show();
    w.window->commands().trigger(Command::AutoAddUrl);
    AutoAddDialog* d = w.actions->autoAddDialog();
    QVERIFY(d);
    // The scan may still be running when the dialog appears; waiting up to 30 s for scanFinished
    // keeps the checks from reading half-filled labels.
    if (d->scanning()) QVERIFY(QSignalSpy(d, &AutoAddDialog::scanFinished).wait(30000));
    QVERIFY(!d->CheckPic->isEnabled());
    QVERIFY(!d->CheckPic->isChecked());
    QVERIFY(!d->OptFrame->isEnabled() && !d->OptWindow->isEnabled() && !d->OptScreen->isEnabled());
    QCOMPARE(d->LblPictureLimit->text(),
             QStringLiteral("Pictures are not offered on this desktop (Wayland): it lets no program read the screen."));
    QVERIFY(d->LblScanProblem->text().startsWith(
        QStringLiteral("No browser window was found: this desktop (Wayland) does not let programs list")));
    QVERIFY(!d->picture());
    // Because pictures are not offered, no temporary picture file is written to the folder.
    QVERIFY(!std::filesystem::exists(w.dir.path() / "tmp.bmp"));
    d->reject();
  }

  void theBrowserWindowManagerStaysToSayWhatIsNotOffered() {
    Window w;
    auto* manager = w.actions->showBrowserManager();
    QVERIFY(manager);
    // With no way to list windows, the manager's list stays empty.
    QCOMPARE(manager->list()->topLevelItemCount(), 0);
    QVERIFY(manager->note()->text().contains(
        QStringLiteral("Closing browser windows is not offered on this desktop (Wayland).")));
    QVERIFY(!manager->closeButton()->isEnabled());
    manager->close();
  }
};

// The order matters: weston must open its socket, then the environment points Wayland clients at
// it, then the test's own session bus starts, and only then is QApplication created so Qt connects
// to that compositor and bus.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using std::chrono::milliseconds;
  mevro::test::TempDir dir("mevro-weston");
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  const std::string socket = "wayland-mevro-test";
  mevro::test::ChildProcess weston({{"weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"},
                                    {{"XDG_RUNTIME_DIR", runtime.string()}}});
  // Waits until the socket appears or weston exits, then checks again so an early exit fails
  // instead of passing.
  if (!mevro::test::waitUntil([&] { return fs::exists(runtime / socket) || !weston.running(); }, milliseconds(20000)) ||
      !fs::exists(runtime / socket)) {
    std::fprintf(stderr, "weston did not open its Wayland socket\n");
    return 1;
  }
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  ::setenv("QT_QPA_PLATFORM", "wayland", 1);
  // The bus's address is exported below for the application to pick up.
  mevro::test::SessionBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  QApplication app(argc, argv);
  WestonTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "weston_test.moc"
