// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon on a real X server with a real system tray (trayer) that starts after the
// window and ends while it runs: the icon docks when the tray comes, and a window hidden
// there comes back when it goes, so that the close button never hides it into nothing.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

#include "core/storage/settings.h"
#include "support/virtual_display.h"
#include "support/window_harness.h"

using mevro::test::ChildProcess;
using mevro::test::VirtualDisplay;

namespace {

struct Window : mevro::test::WindowHarness {
  Window() {
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\n");
    mevro::Settings s = mevro::Settings::defaults();
    s.set(mevro::kOptCloseButton, "2");  // the close button hides the window to the tray
    std::string options;
    for (const auto& e : s.entries) options += e + "\r\n";
    dir.write("mevro.ini", options);
    dir.write("mevrocmd.ini", "commands\r\n");
    openWindow();
    start();
  }
};

}  // namespace

class TrayHostTest : public QObject {
  Q_OBJECT
 public:
  explicit TrayHostTest(VirtualDisplay& display) : display_(display) {}

 private:
  // The icon's window, embedded into a tray (its parent is no longer the root window).
  bool iconDocked() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != QStringLiteral("QSystemTrayIconSys") || !w->isVisible()) continue;
      xcb_connection_t* c = display_.connection();
      xcb_query_tree_reply_t* tree =
          xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(w->winId())), nullptr);
      const bool embedded = tree && tree->parent != display_.root();
      std::free(tree);
      if (embedded) return true;
    }
    return false;
  }

  VirtualDisplay& display_;

 private slots:
  void theTrayIsFollowedAsItComesAndGoes() {
    Window w;
    w.window->show();
    QVERIFY(!w.window->trayAvailable());
    QVERIFY(w.window->trayIcon());

    // A tray started after the window gets the icon, and the close button hides to it.
    ChildProcess* tray = &display_.start({"trayer"});
    QTRY_VERIFY_WITH_TIMEOUT(w.window->trayAvailable(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(iconDocked(), 15000);
    w.window->close();
    QVERIFY(!w.window->isVisible());
    QVERIFY(!w.window->isShutDown());

    // The tray ends: the hidden window comes back, minimised.
    tray->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->trayAvailable(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(w.window->isVisible(), 15000);
    QVERIFY(w.window->isMinimized());

    // A tray that comes again gets the icon again.
    tray = &display_.start({"trayer"});
    QTRY_VERIFY_WITH_TIMEOUT(w.window->trayAvailable(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(iconDocked(), 15000);

    // Without a tray the close button does not hide the window: the program ends.
    tray->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->trayAvailable(), 15000);
    w.window->showNormal();
    w.window->close();
    QVERIFY(w.window->isShutDown());
  }
};

int main(int argc, char** argv) {
  // The display and its tray are the test's own; no session bus offers another tray.
  VirtualDisplay display;
  qputenv("DISPLAY", QByteArray::fromStdString(display.name()));
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  TrayHostTest test(display);
  return QTest::qExec(&test, argc, argv);
}

#include "tray_host_test.moc"
