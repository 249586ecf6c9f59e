// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's double click, chosen by setting 9, and the tray menu: captions, check
// marks, the locked Section, the About box.
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

#include "core/storage/codepage.h"
#include "core/storage/language.h"
#include "core/storage/settings.h"
#include "gui/mainwindow/command_table.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Settings;

namespace {

// Each Window gets a fresh data folder. The given (position, value) pairs overwrite the defaults
// before the settings are written one per CRLF line, and a Russian language file is written too,
// so any test can switch language through a setting.
struct Window : mevro::test::WindowHarness {
  explicit Window(std::initializer_list<std::pair<int, std::string>> changes) {
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n");
    Settings s = Settings::defaults();
    for (const auto& [pos, value] : changes) s.set(pos, value);
    std::string options;
    for (const auto& e : s.entries) options += e + "\r\n";
    dir.write("mevro.ini", options);
    dir.write("mevrocmd.ini", "commands\r\n");
    std::string ru;
    for (const auto& line : mevro::russianLanguageFile()) ru += line + "\r\n";
    dir.write("language/Russian.lng", ru);
    openWindow();
    start();
  }
  // Both dialogs are found by object name among the window's children and are null when not open,
  // which is how the double-click test tells whether one opened.
  QWidget* recordDialog() const { return window->findChild<QWidget*>(QStringLiteral("FrmAddUrl")); }
  QWidget* autoAddDialog() const { return window->findChild<QWidget*>(QStringLiteral("FrmAutoAddUrl")); }
};

}  // namespace

class TrayTest : public QObject {
  Q_OBJECT

 private slots:
  // The columns hold the value of setting 9 and whether the Section is locked, then the expected
  // results: the window's visibility toggles, the record dialog opens, the auto-add dialog opens.
  // A locked Section turns choices 2 and 3 into show/hide.
  void doubleClickActsBySetting9_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("toggles");
    QTest::addColumn<bool>("addsUrl");
    QTest::addColumn<bool>("autoAdds");
    QTest::newRow("show/hide") << "1" << false << true << false << false;
    QTest::newRow("add URL, window stays as it is") << "2" << false << false << true << false;
    QTest::newRow("auto add URL, window stays hidden") << "3" << false << false << false << true;
    QTest::newRow("no choice") << "0" << false << false << false << false;
    QTest::newRow("locked Section: show/hide whatever the choice") << "2" << true << true << false << false;
    QTest::newRow("locked Section: no auto add") << "3" << true << true << false << false;
  }
  void doubleClickActsBySetting9() {
    QFETCH(QString, setting);
    QFETCH(bool, locked);
    QFETCH(bool, toggles);
    QFETCH(bool, addsUrl);
    QFETCH(bool, autoAdds);
    Window w({{mevro::kOptTrayDoubleClick, setting.toStdString()}});
    w.catalogue->section.setLocked(locked);
    // The lock is set straight on the Section, so the command states are refreshed before the
    // double click reads them.
    w.window->updateCommandStates();
    QVERIFY(!w.window->isVisible());
    w.window->trayDoubleClicked();
    QCOMPARE(w.window->isVisible(), toggles);
    QCOMPARE(w.recordDialog() != nullptr, addsUrl);
    QCOMPARE(w.autoAddDialog() != nullptr, autoAdds);
    // A second double click hides the window again, which shows that it toggles rather than only
    // showing.
    if (toggles) {
      w.window->trayDoubleClicked();
      QVERIFY(!w.window->isVisible());
    }
  }

  void menuChecksTheChoiceAndDisablesAddingWhileLocked() {
    for (const char* setting : {"1", "2", "3"}) {
      Window w({{mevro::kOptTrayDoubleClick, setting}});
      const auto m = menusOf(*w.window);
      // Emitting aboutToShow runs the menu's refresh without opening the menu. Exactly one of the
      // three choices ends up checked, matching the setting.
      emit m.mnuPopMenu->aboutToShow();
      QCOMPARE(m.mnuPopMenuShow->isChecked(), std::string(setting) == "1");
      QCOMPARE(m.mnuPopMenuAddUrl->isChecked(), std::string(setting) == "2");
      QCOMPARE(m.mnuPopMenuAutoAddUrl->isChecked(), std::string(setting) == "3");
      QVERIFY(m.mnuPopMenuAutoAddUrl->isVisible());
    }
    Window w({});
    const auto m = menusOf(*w.window);
    // No command-state refresh is made here: the refresh on aboutToShow itself greys the adding
    // items, while Show and mnuPopMenuIEManager stay enabled.
    w.catalogue->section.setLocked(true);
    emit m.mnuPopMenu->aboutToShow();
    QVERIFY(!m.mnuPopMenuAddUrl->isEnabled());
    QVERIFY(!m.mnuPopMenuAutoAddUrl->isEnabled());
    QVERIFY(m.mnuPopMenuShow->isEnabled());
    QVERIFY(m.mnuPopMenuIEManager->isEnabled());
  }

  void captionsComeFromTheLanguageInUse() {
    Window w({{mevro::kOptLanguage, "Russian.lng"}});
    const auto m = menusOf(*w.window);
    // The expected captions are the stored UTF-8 Russian texts.
    auto russian = [](mevro::Text t) { return QString::fromUtf8(mevro::russianText(t).data()); };
    emit m.mnuPopMenu->aboutToShow();
    QCOMPARE(m.mnuPopMenuShow->text(), russian(mevro::Text::Show));
    // The first caption follows visibility: Show while hidden and Hide once shown, recomputed on
    // each aboutToShow.
    w.window->show();
    emit m.mnuPopMenu->aboutToShow();
    QCOMPARE(m.mnuPopMenuShow->text(), russian(mevro::Text::Hide));
    QCOMPARE(m.mnuPopMenuAddUrl->text(), russian(mevro::Text::AddUrl));
    QCOMPARE(m.mnuPopMenuIEManager->text(), russian(mevro::Text::BrowserManager));
    QCOMPARE(m.mnuPopMenuInfo->text(), russian(mevro::Text::SecretSection));
    QCOMPARE(m.mnuPopMenuAbout->text(), russian(mevro::Text::About));
    QCOMPARE(m.mnuPopMenuExit->text(), russian(mevro::Text::Exit));
  }

  void theRussianMenusLeaveNothingInEnglish() {
    Window w({{mevro::kOptLanguage, "Russian.lng"}});
    // What may stay Latin: file names and types, the program's name, "URL" and key names.
    const QRegularExpression fileName(QStringLiteral("^[*\\w]*\\.\\w+$"));
    // These parts are removed before looking for Latin letters: parenthesised text, the program
    // name, URL or Url, everything from a tab on (the shortcut) and mnemonic ampersands. For
    // example "&Открыть\tCtrl+O" leaves only Cyrillic.
    const QRegularExpression allowed(QStringLiteral("\\([^)]*\\)|Mevro|URL|Url|\\t.*$|&"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList english;
    QList<QMenu*> menus;
    for (QAction* a : w.window->menuBar()->actions())
      if (a->menu()) menus << a->menu();
    menus << w.window->commands().menu(mevro::gui::Menu::Tray);
    // The walk is breadth-first: each submenu found is queued, so the nested menus of the menu bar
    // and of the tray menu are all checked, their titles included.
    while (!menus.isEmpty()) {
      QMenu* menu = menus.takeFirst();
      if (QString(menu->title()).remove(allowed).contains(latin)) english << menu->objectName() + ": " + menu->title();
      for (QAction* a : menu->actions()) {
        if (a->menu()) menus << a->menu();
        // Entries that open a submenu are skipped here because that submenu's title is checked
        // when it is taken. Whole file names such as Russian.lng may stay Latin.
        if (a->isSeparator() || a->menu() || fileName.match(a->text()).hasMatch()) continue;
        if (QString(a->text()).remove(allowed).contains(latin)) english << a->objectName() + ": " + a->text();
      }
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
  }

  void aboutShowsTheVersionTheDataFolderAndAContact() {
    Window w({});
    // The About box goes through the prompter, so its text is read from the single recorded
    // message.
    menusOf(*w.window).mnuPopMenuAbout->trigger();
    QCOMPARE(w.prompter.messages.size(), 1);
    const QString about = w.prompter.messages.front();
    // The macro is pasted into the literal at compile time, so the text must carry the exact
    // version that was built.
    QVERIFY2(about.contains(QStringLiteral("Mevro " MEVRO_VERSION)), qPrintable(about));
    QVERIFY2(about.contains(QString::fromStdString(w.dir.path().string())), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("Contact")), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(about));
    // The home page is a link of the rich text the box shows.
    QVERIFY(Qt::mightBeRichText(about));
    QVERIFY2(about.contains(QStringLiteral("<a href=\"https://github.com/mevro/mevro\">")), qPrintable(about));
  }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
