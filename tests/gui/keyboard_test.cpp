// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: mnemonics in every menu and dialog, whatever the language, the shortcuts of
// the commands (each key once), and the keys that work on the focused list.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <map>

#include "core/storage/catalogue.h"
#include "core/storage/codepage.h"
#include "gui/common/mnemonics.h"
#include "gui/editing/url_record_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::gui::Command;
using mevro::gui::Menu;

namespace {

// Ends every item with CRLF, the last one included, the format the catalogue files are written in.
std::string lines(std::initializer_list<std::string> items) {
  std::string out;
  for (const auto& l : items) out += l + "\r\n";
  return out;
}

std::string languageFile(const mevro::Lines& file) {
  std::string out;
  for (const auto& line : file) out += line + "\r\n";
  return out;
}

// Two Sections, the first with two Subsections and two records; the language of `language`.
struct Harness : mevro::test::WindowHarness {
  // Writes the default settings with only the language replaced, one entry per line, and puts
  // Russian.lng in the language folder so that language can be chosen.
  explicit Harness(const std::string& language = "English(Default)") {
    // Section 1 gets Subsections "#News" (two records) and "#Work"; Section 2 gets an empty
    // "#Rock".
    dir.write("Label.son", lines({" 2", "Links", "Music"}));
    dir.write("Vkl1.raz", lines({"#News", "http://a.example/*01-02-2003 04:05:06**A",
                                 "http://b.example/*01-02-2003 04:05:06**B", "#Work"}));
    dir.write("Vkl2.raz", lines({"#Rock"}));
    mevro::Settings s = mevro::Settings::defaults();
    s.set(mevro::kOptLanguage, language);
    std::string options;
    for (const auto& e : s.entries) options += e + "\r\n";
    dir.write("mevro.ini", options);
    dir.write("mevrocmd.ini", lines({"commands"}));
    dir.write("language/Russian.lng", languageFile(mevro::russianLanguageFile()));
    openWindow();
    start();
  }
  // Shown and active, so that its keys work.
  void showActive() {
    window->show();
    // The window must be active before shortcuts and menu-bar keys reach it.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }
  void showSubsection(int position) { window->views().showSubsection(position); }
};

using mevro::gui::mnemonicOf;

// The mnemonics of a list of captions: every caption has one, and none is given twice.
void expectOwnMnemonics(const QStringList& captions, const QString& where) {
  // Duplicates are found by comparing the characters mnemonicOf returns.
  QSet<QChar> seen;
  for (const QString& caption : captions) {
    const QChar m = mnemonicOf(caption);
    // QVERIFY2 returns from this helper on the first failure, which is still recorded against the
    // calling test.
    QVERIFY2(!m.isNull(), qPrintable(where + ": no mnemonic in " + caption));
    QVERIFY2(!seen.contains(m), qPrintable(where + ": " + m + " given twice, again in " + caption));
    seen.insert(m);
  }
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void mnemonicTakesTheFirstFreeLetter_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("expected");
    // The rows trace the rules of withMnemonic. The first letter not already taken gets the marker
    // ("Exit" with "e" used gives "E&xit"). An existing marker is kept unless its letter is taken,
    // in which case it moves. Blanks and signs are passed over, "&&" stays literal, and text after
    // a tab is left as is. A caption with no free letter comes back unchanged.
    QTest::newRow("first letter") << "Exit"
                                  << ""
                                  << "&Exit";
    QTest::newRow("next free letter") << "Exit"
                                      << "e"
                                      << "E&xit";
    QTest::newRow("case does not matter") << "exit"
                                          << "E"
                                          << "e&xit";
    QTest::newRow("own mnemonic kept") << "E&xit"
                                       << "e"
                                       << "E&xit";
    QTest::newRow("own mnemonic taken: moved") << "E&xit"
                                               << "x"
                                               << "&Exit";
    QTest::newRow("blanks and signs skipped") << "<-- Move"
                                              << ""
                                              << "<-- &Move";
    QTest::newRow("literal ampersand kept") << "A && B"
                                            << "a"
                                            << "A && &B";
    QTest::newRow("key beside the entry untouched") << "Edit\tF2"
                                                    << "edi"
                                                    << "Edi&t\tF2";
    QTest::newRow("no free letter") << "Ab"
                                    << "ab"
                                    << "Ab";
    QTest::newRow("cyrillic") << QString::fromUtf8("Выход") << QString::fromUtf8("в") << QString::fromUtf8("В&ыход");
  }
  void mnemonicTakesTheFirstFreeLetter() {
    QFETCH(QString, caption);
    QFETCH(QString, used);
    QFETCH(QString, expected);
    QSet<QChar> taken;
    // Taken letters are stored in lower case, so the "case does not matter" row, with "E" used,
    // still blocks "e".
    for (QChar c : used) taken.insert(c.toLower());
    QCOMPARE(mevro::gui::withMnemonic(caption, taken), expected);
  }

  // Over the whole command table, so that every command added later is checked too.
  void everyMenuHasOwnMnemonicsInEveryLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English(Default)";
    QTest::newRow("Russian") << "Russian.lng";
  }
  void everyMenuHasOwnMnemonicsInEveryLanguage() {
    QFETCH(QString, language);
    Harness h(language.toStdString());
    auto& commands = h.window->commands();
    // Goes through every Menu value below Count, so a menu added to the table is checked too;
    // values without a menu are skipped.
    for (int m = 0; m < static_cast<int>(Menu::Count); ++m) {
      QMenu* menu = commands.menu(static_cast<Menu>(m));
      if (!menu) continue;
      mevro::gui::assignMnemonics(menu);
      QStringList captions;
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible()) captions << a->text();
      expectOwnMnemonics(captions, menu->objectName());
    }
    mevro::gui::assignMnemonics(h.window.get());
    QStringList bar;
    for (QAction* a : h.window->menuBar()->actions())
      if (a->isVisible()) bar << a->text();
    // The menu bar must show at least seven menus, and their mnemonics must not clash with each
    // other.
    QVERIFY(bar.size() >= 7);
    expectOwnMnemonics(bar, QStringLiteral("menu bar"));
    // The stored texts keep no marker.
    QCOMPARE(QString::fromUtf8(h.catalogue->prefs.language.text(mevro::Text::Exit)).contains(QLatin1Char('&')), false);
  }

  void recordDialogLabelsNameTheirFieldsWithOwnMnemonics() {
    Harness h;
    h.showSubsection(1);
    // Adding a URL opens the record dialog as a child of the window, which is how findChild
    // reaches it.
    h.window->commands().trigger(Command::AddUrl);
    auto* dialog = h.window->findChild<mevro::gui::UrlRecordDialog*>();
    QVERIFY(dialog);
    mevro::gui::assignMnemonics(dialog);
    QStringList captions;
    for (QWidget* w : std::initializer_list<QWidget*>{dialog->LblSection, dialog->LblSubSection, dialog->LblUrl,
                                                      dialog->LblDescription, dialog->OptUrl, dialog->OptMail,
                                                      dialog->CmdOK, dialog->CmdCancel, dialog->CmdAddPicture}) {
      if (auto* label = qobject_cast<QLabel*>(w)) {
        // Each label must have a buddy, so that its mnemonic moves the focus to the field it
        // names.
        QVERIFY(label->buddy());
        captions << label->text();
      } else {
        // Every widget in the list that is not a label is a button, the radio buttons included, so
        // the cast holds.
        captions << static_cast<QAbstractButton*>(w)->text();
      }
    }
    expectOwnMnemonics(captions, QStringLiteral("record dialog"));
  }

  void noKeyRunsTwoCommands() {
    Harness h;
    std::map<QString, QString> owner;
    auto claim = [&](const QKeySequence& key, const QString& who) {
      // Keys are compared as PortableText, so the same key from a QAction and a QShortcut counts
      // once.
      const QString k = key.toString(QKeySequence::PortableText);
      QVERIFY2(!owner.count(k), qPrintable(k + " of " + who + " is already " + owner[k] + "'s"));
      owner[k] = who;
    };
    for (QAction* a : h.window->findChildren<QAction*>())
      for (const QKeySequence& key : a->shortcuts()) claim(key, a->objectName());
    for (QShortcut* s : h.window->findChildren<QShortcut*>()) claim(s->key(), s->objectName());
    // At least twelve distinct keys must be claimed across actions and shortcuts.
    QVERIFY(owner.size() >= 12);
  }

  void theUsualKeysRunTheirCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("keys");
    // The expected keys are the action's shortcuts in order, joined by ", ", so "add" has Ins
    // first and Ctrl+N second.
    QTest::newRow("add") << int(Command::AddUrl) << "Ins, Ctrl+N";
    QTest::newRow("edit") << int(Command::EditUrl) << "F2";
    QTest::newRow("delete") << int(Command::DeleteUrl) << "Del";
    QTest::newRow("cut") << int(Command::CutUrl) << "Ctrl+X";
    QTest::newRow("copy address") << int(Command::CopyUrlToClipboard) << "Ctrl+C";
    QTest::newRow("paste") << int(Command::PasteUrl) << "Ctrl+V";
    QTest::newRow("find") << int(Command::FindPanel) << "Ctrl+F";
    QTest::newRow("find next") << int(Command::FindNext) << "F3";
    QTest::newRow("previous section") << int(Command::PreviousSection) << "Ctrl+PgUp";
    QTest::newRow("next section") << int(Command::NextSection) << "Ctrl+PgDown";
    QTest::newRow("exit") << int(Command::Exit) << "Ctrl+Q";
    QTest::newRow("help") << int(Command::HelpContents) << "F1";
  }
  void theUsualKeysRunTheirCommands() {
    QFETCH(int, command);
    QFETCH(QString, keys);
    Harness h;
    QAction* a = h.window->commands().action(static_cast<Command>(command));
    QStringList shown;
    for (const QKeySequence& k : a->shortcuts()) shown << k.toString(QKeySequence::PortableText);
    QCOMPARE(shown.join(QStringLiteral(", ")), keys);
    // The entry with its key stands in a menu of the menu bar.
    bool inBar = false;
    // The action must be in a menu of the menu bar, so that its key is shown beside its entry.
    for (QAction* m : h.window->menuBar()->actions())
      if (m->menu() && m->menu()->actions().contains(a)) inBar = true;
    QVERIFY(inBar);
  }

  void f3ShowsTheFindPanelThenFindsOneMatchPerPress() {
    Harness h;
    h.showActive();
    const auto c = controlsOf(*h.window);
    // The panel starts hidden, so the first F3 has to show it.
    c.FrameFindsPanel->hide();
    // Without a text to look for, F3 shows the panel with the focus in its text box.
    QTest::keyClick(h.window.get(), Qt::Key_F3);
    QVERIFY(c.FrameFindsPanel->isVisible());
    QTRY_VERIFY(c.TxtFind->hasFocus());
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptFindPanel), std::string("1"));
    QTest::keyClicks(c.TxtFind, QStringLiteral("example"));
    // Then each F3 is a press of Find: the next match, wherever the focus is.
    QTest::keyClick(c.TxtFind, Qt::Key_F3);
    QCOMPARE(c.LV1->currentIndex().row(), 0);
    QTest::keyClick(h.window.get(), Qt::Key_F3);
    QCOMPARE(c.LV1->currentIndex().row(), 1);
    QVERIFY(h.prompter.messages.isEmpty());
  }

  void ctrlFShowsTheFindPanelWithTheFocusAndNeverHidesIt() {
    Harness h;
    h.showActive();
    const auto c = controlsOf(*h.window);
    // Runs from both starting states: in each, Ctrl+F must leave the panel shown, its check mark
    // on, the setting "1", and the focus in the text box.
    for (bool shownBefore : {false, true}) {
      c.FrameFindsPanel->setVisible(shownBefore);
      c.LV1->setFocus();
      QTest::keyClick(h.window.get(), Qt::Key_F, Qt::ControlModifier);
      QVERIFY2(c.FrameFindsPanel->isVisible(), shownBefore ? "hidden by Ctrl+F" : "not shown by Ctrl+F");
      QTRY_VERIFY(c.TxtFind->hasFocus());
      QVERIFY(menusOf(*h.window).mnu1ViewFindsPanel->isChecked());
      QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptFindPanel), std::string("1"));
    }
    // The menu entry still shows and hides it.
    h.window->commands().trigger(Command::FindPanel);
    // After Ctrl+F the panel is shown, so the menu command hides it: unlike Ctrl+F, the command
    // toggles.
    QVERIFY(c.FrameFindsPanel->isHidden());
  }

  void f10OpensTheFirstMenuOfTheMenuBar() {
    Harness h;
    h.showActive();
    // The first menu of the menu bar is found by its object name, "mnu1".
    QMenu* file = h.window->menuBar()->findChild<QMenu*>(QStringLiteral("mnu1"));
    QVERIFY(file);
    QSignalSpy shown(file, &QMenu::aboutToShow);
    // F10 must open the first menu even while the focus is in a list.
    controlsOf(*h.window).LV1->setFocus();
    QTest::keyClick(h.window.get(), Qt::Key_F10);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(h.window->menuBar()->activeAction(), file->menuAction());
    // The menu is closed so that it does not hold the event loop for later tests.
    file->close();
  }

  void sectionKeysSwitchSectionsAndSubsectionKeysWorkInTheirList() {
    Harness h;
    h.showActive();
    // Ctrl+PgDown moves to Section 2 (tab index 1); Ctrl+PgUp goes back to Section 1.
    QTest::keyClick(h.window.get(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(h.catalogue->currentSection, 2);
    QCOMPARE(controlsOf(*h.window).TabS1->currentIndex(), 1);
    QTest::keyClick(h.window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(h.catalogue->currentSection, 1);

    // F2 in the Subsection list renames the Subsection, in the URL list edits the record.
    h.showSubsection(1);
    const auto c = controlsOf(*h.window);
    c.TV1->setFocus();
    // An empty input answers the rename prompt as cancelled. F2 in the Subsection list prompts for
    // a name once and opens no record dialog.
    h.prompter.inputs.push_back(QString());  // cancelled
    QTest::keyClick(c.TV1, Qt::Key_F2);
    QCOMPARE(h.prompter.prompts.size(), 1);
    QVERIFY(!h.window->findChild<mevro::gui::UrlRecordDialog*>());
    // Delete is answered "no", so Section 1 keeps its four lines: two Subsection headers and two
    // records.
    h.prompter.answers.push_back(false);
    QTest::keyClick(c.TV1, Qt::Key_Delete);
    QCOMPARE(h.prompter.questions.size(), 1);
    QCOMPARE(h.catalogue->section.size(), std::size_t{4});

    c.LV1->setFocus();
    // Row 1 is the b.example record, so F2 opens the dialog in Edit mode with that address.
    c.LV1->setCurrentIndex(c.LV1->model()->index(1, 0));
    QTest::keyClick(c.LV1, Qt::Key_F2);
    auto* dialog = h.window->findChild<mevro::gui::UrlRecordDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->mode(), mevro::RecordMode::Edit);
    QCOMPARE(dialog->TxtUrl->text(), QStringLiteral("http://b.example/"));
    dialog->close();
  }

  void shiftF10OpensThePopUpMenuOfTheFocusedList() {
    Harness h;
    h.showActive();
    h.showSubsection(1);
    const auto c = controlsOf(*h.window);
    c.LV1->setFocus();
    c.LV1->setCurrentIndex(c.LV1->model()->index(0, 0));
    // Shift+F10 opens the menu that belongs to the focused list: UrlList for LV1, SubsectionList
    // for TV1.
    QMenu* menu = h.window->commands().menu(Menu::UrlList);
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    QTest::keyClick(c.LV1, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_COMPARE(shown.size(), 1);
    menu->close();
    QMenu* subsections = h.window->commands().menu(Menu::SubsectionList);
    QSignalSpy shownToo(subsections, &QMenu::aboutToShow);
    c.TV1->setFocus();
    QTest::keyClick(c.TV1, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_COMPARE(shownToo.size(), 1);
    subsections->close();
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
