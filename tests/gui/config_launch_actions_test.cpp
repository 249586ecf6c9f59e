// SPDX-License-Identifier: GPL-3.0-or-later
// Opening records from the main window: Open URL, Open URL new window, Execute command,
// Copy Url in Clipboard, the double click choice, the command box and the configuration.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "core/launch/launcher.h"
#include "core/storage/catalogue.h"
#include "gui/config/config_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/launch_actions.h"
#include "gui/mainwindow/main_window.h"
#include "support/recording_launcher.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using namespace mevro;

namespace {

// browserFile picks where the browser definition is written, so any name other than fox.brw leaves
// the definition named in the settings missing.
struct Harness : test::WindowHarness {
  explicit Harness(const char* browserFile = "brw/fox.brw") {
    dir.write("Label.son", " 1\r\nLinks\r\n");
    // Fields are separated by '*'; the first address contains a space, and the second is a mail
    // address.
    dir.write("Vkl1.raz",
              "#News\r\nhttp://host.example.org/a b*01-01-2020 10:00:00**Web\r\n"
              "mailto:me@example.org*01-01-2020 10:00:00**Mail\r\n");
    dir.write("mevro.ini",
              "1\r\nEnglish(Default)\r\n1\r\n1\r\n1\r\n1\r\n6255\r\n8340\r\n3000\r\n1\r\nfox.brw\r\n1\r\n");
    // The first line is a header; two commands follow, the second with parameter -v and mode MIN.
    dir.write("mevrocmd.ini", "commands\r\n/bin/first#Null#MAX#Null\r\n/opt/tools/whois#-v#MIN#Null\r\n");
    dir.write(browserFile, "Fox\r\nfirefox-esr --new-window\r\nMozilla Firefox\r\n[Frame]\r\nMozillaWindowClass\r\n");
    openWindow();
    actions = window->findChild<gui::LaunchActions*>();
    // Set after openWindow and before start, so every launch goes to the recorder.
    actions->setLauncher(&launcher);
    start();
    window->views().showSubsection(1);
  }
  // Makes a row current and then emits clicked, since setting the index alone does not emit
  // clicked.
  void select(int row) {
    auto* lv = controlsOf(*window).LV1;
    const QModelIndex index = lv->model()->index(row, 0);
    lv->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit lv->clicked(index);
  }
  test::WindowMenus menus() const { return test::menusOf(*window); }

  RecordingLauncher launcher;
  gui::LaunchActions* actions = nullptr;
};

}  // namespace

class LaunchActionsTest : public QObject {
  Q_OBJECT
 private slots:
  // The script appends its argument to bin/opened and exits with 3; QTRY waits because the failure
  // is reported only when the process ends.
  void aFailingDesktopHandlerIsReportedWhenItEnds() {
    Harness h;
    // A stand-in for the desktop's handler that notes each address and fails.
    h.dir.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/opened\"\nexit 3\n");
    std::filesystem::permissions(h.dir / "bin/xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The temporary bin folder goes first on PATH so its handler is found before the system's; the
    // old PATH is restored afterwards.
    qputenv("PATH", QByteArray::fromStdString((h.dir / "bin").string()) + ":" + path);
    h.actions->setLauncher(nullptr);  // the desktop's own launcher
    h.select(0);
    h.menus().mnuLVOpenUrl->trigger();
    QTRY_COMPARE(h.prompter.messages, QStringList{QStringLiteral("Cannot open http://host.example.org/a b")});
    qputenv("PATH", path);
    QCOMPARE(h.dir.read("bin/opened"), std::string("http://host.example.org/a b\n"));
  }

  void startUpLoadsBrowserDefinition() {
    Harness h;
    // The third line is the title marker, and the lines after it form the frame path.
    QCOMPARE(h.catalogue->prefs.browser.titleMarker, std::string("Mozilla Firefox"));
    QCOMPARE(h.catalogue->prefs.browser.framePath, (Lines{"[Frame]", "MozillaWindowClass"}));
    QCOMPARE(controlsOf(*h.window).LblBRW->text(), QStringLiteral("Fox"));
    QVERIFY(!h.catalogue->prefs.builtinBrowser.program.empty());
  }

  // A definition file that is gone leaves the built-in browser, not an empty program.
  void missingDefinitionLeavesBuiltinBrowser() {
    // No fox.brw is written, so the definition named in the settings is missing.
    Harness h("brw/other.brw");
    QCOMPARE(h.catalogue->prefs.browser.program, h.catalogue->prefs.builtinBrowser.program);
    QVERIFY(h.catalogue->prefs.browser.framePath.empty());
    h.select(0);
    h.menus().mnuLVOpenUrlNewW->trigger();
    // Opening in a new window still starts the built-in program, with no message.
    QCOMPARE(h.launcher.started.size(), size_t(1));
    QVERIFY(h.prompter.messages.isEmpty());
  }

  // The desktop names its default browser after start-up: it takes over where the
  // built-in browser is in use, and leaves a definition file's browser alone.
  void theDesktopsBrowserArrivesAfterStartUp() {
    const BrowserDefinition desk{"Desk", "desk-browser", "Desk", {}, {}};
    Harness missing("brw/other.brw");
    // While the built-in browser is in use, the desktop's browser replaces it and the label
    // follows.
    missing.actions->setBuiltinBrowser(desk);
    QCOMPARE(missing.catalogue->prefs.browser.program, std::string("desk-browser"));
    QCOMPARE(controlsOf(*missing.window).LblBRW->text(), QStringLiteral("Desk"));
    Harness named;
    named.actions->setBuiltinBrowser(desk);
    QCOMPARE(named.catalogue->prefs.builtinBrowser.program, std::string("desk-browser"));
    // With fox.brw loaded, only the built-in entry changes.
    QVERIFY(named.catalogue->prefs.browser.program != "desk-browser");
  }

  void openActionsHandTheAddressOver() {
    Harness h;
    // Without a selected record, nothing is opened.
    h.menus().mnuLVOpenUrl->trigger();  // no record chosen yet
    QVERIFY(h.launcher.opened.empty());

    h.select(0);
    h.menus().mnuLVOpenUrl->trigger();
    QCOMPARE(h.launcher.opened, std::vector<std::string>{"http://host.example.org/a b"});
    // Opening also writes temp.url in the data folder with CRLF line ends.
    QCOMPARE(h.dir.read("temp.url"), std::string("[InternetShortcut]\r\nUrl=http://host.example.org/a b\r\n"));

    h.menus().mnuLVOpenUrlNewW->trigger();
    QCOMPARE(h.launcher.started.size(), size_t(1));
    QCOMPARE(h.launcher.started[0].program, std::string("firefox-esr"));
    // The definition's program line is split into the program and its arguments, and the address
    // is appended last.
    QCOMPARE(h.launcher.started[0].arguments, (Arguments{"--new-window", "http://host.example.org/a b"}));

    h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->setCurrentIndex(1);
    h.menus().mnuLVCommand->trigger();
    QCOMPARE(h.launcher.started.size(), size_t(2));
    // Command entry 1 gets its -v parameter and, under MIN, only the host of the address; it runs
    // in the program's folder.
    QCOMPARE(h.launcher.started[1], (LaunchRequest{"/opt/tools/whois", {"-v", "host.example.org"}, "/opt/tools/"}));

    h.menus().mnuLVCopyUrlClipboard->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://host.example.org/a b"));

    h.select(1);  // a mail address goes to the desktop's handler even for a new window
    h.menus().mnuLVOpenUrlNewW->trigger();
    // A mailto address is opened through the handler, and started stays at two.
    QCOMPARE(h.launcher.opened.back(), std::string("mailto:me@example.org"));
    QCOMPARE(h.launcher.started.size(), size_t(2));
  }

  void failedStartNamesTheProgram() {
    Harness h;
    // startResult false makes the start fail, and the message names the program, not the address.
    h.launcher.startResult = false;
    h.select(0);
    h.menus().mnuLVOpenUrlNewW->trigger();
    QCOMPARE(h.prompter.messages, QStringList{QStringLiteral("Cannot start firefox-esr")});
  }

  void colorFonAppliesColoursAndFont() {
    Harness h;
    auto& o = h.catalogue->prefs.options;
    o.set(kOptBackColor, "255");          // red, in the low byte
    o.set(kOptForeColor, "-2147483633");  // the button face of the desktop palette
    o.set(kOptFontName, "MS Sans Serif");
    o.set(kOptFontSize, "11");
    o.set(kOptFontStyle, "4");
    // The settings are applied alike to the list, the tree, the command box and TxtOp.
    h.window->applyAppearance();
    const auto c = controlsOf(*h.window);
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.LV1, c.TV1, h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand")),
                                         h.window->findChild<QLineEdit*>(QStringLiteral("TxtOp"))}) {
      QCOMPARE(w->palette().color(QPalette::Base), QColor(Qt::red));
      // The negative fore colour resolves to the application palette's button colour.
      QCOMPARE(w->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Button));
      // The family stays the application's even though the settings name MS Sans Serif, while size
      // 11 and style code 4, bold and italic, are applied.
      QCOMPARE(w->font().family(), QApplication::font().family());
      QCOMPARE(w->font().pointSizeF(), 11.0);
      QVERIFY(w->font().bold() && w->font().italic());
    }
  }

  void commandBoxChoiceIsTheDefaultCommand() {
    Harness h;
    // The box starts on entry 1, the default command given by the harness settings.
    QCOMPARE(h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->currentIndex(), 1);
    // activated is emitted directly because setCurrentIndex does not emit it; the choice is stored
    // as the default command.
    emit h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->activated(0);
    QCOMPARE(h.catalogue->prefs.options.get(kOptDefaultCommand), std::string("0"));
  }

  void configurationDeletesCommandAndRefillsBox() {
    Harness h;
    gui::ConfigDialog* config = h.actions->showConfiguration();
    QVERIFY(config);
    // A second call returns the open dialog instead of making another.
    QCOMPARE(h.actions->showConfiguration(), config);  // one at a time
    config->LstCommand->setCurrentRow(1);
    config->CmdDelCommand->click();
    // Deleting the second command refills the main window's box at once, before OK is clicked.
    QCOMPARE(h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->count(), 1);
    QCOMPARE(h.window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->currentIndex(), 0);
    config->CmdOK->click();
    // QTRY is needed because the dialog is gone only after the event loop runs; OK then writes
    // mevrocmd.ini without the deleted line.
    QTRY_VERIFY(!h.actions->configDialog());
    QCOMPARE(h.dir.read("mevrocmd.ini"), std::string("commands\r\n/bin/first#Null#MAX#Null\r\n"));
  }
};

QTEST_MAIN(LaunchActionsTest)
#include "config_launch_actions_test.moc"
