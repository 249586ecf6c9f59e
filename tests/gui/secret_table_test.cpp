// SPDX-License-Identifier: GPL-3.0-or-later
// The secret table window through the main window's Service menu: first use, the password
// check and its refusal, the special-word reset, Change Password, Save and Exit.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "core/secret/secret_table.h"
#include "core/storage/catalogue.h"
#include "gui/common/twips.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/protection_actions.h"
#include "gui/secret/secret_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Catalogue;
using mevro::DataFolder;
using mevro::gui::ProtectionActions;
using mevro::gui::SecretWindow;
using mevro::test::ScriptedPrompter;
using mevro::test::TempDir;

namespace {

struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\n");
    openWindow();
    // Default settings give the window the same secret words that seedTable builds from
    // Settings::defaults(), so the special word behaves alike in both.
    catalogue->prefs.options = mevro::Settings::defaults();
    actions = window->findChild<ProtectionActions*>();
  }
  // Opens the table window from the menu.
  SecretWindow* open() {
    // Returns whatever window the action now holds. It is null if the menu opened none.
    menusOf(*window).mnuToolsSecret->trigger();
    return actions->secretWindow();
  }
  template <class T>
  T* child(const char* name) {
    // Valid only while a secret window is open, since secretWindow() is null otherwise.
    return actions->secretWindow()->findChild<T*>(QString::fromLatin1(name));
  }
  void typePassword(const QString& text) {
    auto* box = child<QLineEdit>("TxtPassword");
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
  }
  QStringList names() {
    QStringList out;
    auto* list = child<QTreeWidget>("LVSecret");
    // Column 0 in list order, so a comparison checks both the names and their order.
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
  }
  std::string nast() { return (dir / "Nast.rin").string(); }

  ProtectionActions* actions = nullptr;
};

// A table saved with the password "old" and the rows of `names`.
void seedTable(const TempDir& dir, std::initializer_list<const char*> names) {
  // Builds a saved table through the core in the order first use takes: the special word, a reset
  // to an empty table, then the new password "old". Each row gets "p" and "d" as its other fields,
  // which the report and row comparisons later expect.
  mevro::KeystreamGenerator generator;
  mevro::SecretTable table(DataFolder(dir.path()), generator, mevro::SecretWords::from(mevro::Settings::defaults()));
  table.load();
  table.checkPassword("4tav8");
  table.reset();
  table.changePassword("old");
  for (const char* n : names) table.addRow({n, "p", "d"});
  table.save();
}

}  // namespace

class SecretTableTest : public QObject {
  Q_OBJECT

 private slots:
  void firstUseResetsToAnEmptyTableWithANewPassword() {
    Harness h;
    SecretWindow* w = h.open();
    QVERIFY(w && w->isVisible());
    QCOMPARE(h.prompter.messages, QStringList{});  // no Nast.rin yet: no table yet, no error
    QVERIFY(h.child<QFrame>("FrameSecret")->isVisible());
    QVERIFY(!h.child<QFrame>("FrameRabota")->isVisible());
    QVERIFY(!h.child<QPushButton>("CmdSecret")->isEnabled());
    QCOMPARE(h.child<QLineEdit>("TxtPassword")->echoMode(), QLineEdit::Password);
    // The minimum size is checked in pixels converted from 8340 by 6250 twips for this window's
    // screen.
    QVERIFY(w->minimumWidth() >= mevro::gui::twipsToPixels(8340, w));
    QVERIFY(w->minimumHeight() >= mevro::gui::twipsToPixels(6250, w));

    // One true answer confirms the destroy question, and one password answers the new-password
    // prompt. Both are used up by the special word below.
    h.prompter.answers = {true};
    h.prompter.passwords = {QStringLiteral("пароль")};
    h.typePassword(QStringLiteral("4tav8"));
    QCOMPARE(h.prompter.questions, QStringList{QStringLiteral("All secret Data be Destroy! Continue ?")});
    QCOMPARE(h.prompter.prompts, QStringList{QStringLiteral("Enter new password\r\nNo empty password !")});
    QVERIFY(h.child<QFrame>("FrameRabota")->isVisible());
    QVERIFY(h.child<QPushButton>("CmdSecret")->isEnabled());
    QVERIFY(h.child<QLineEdit>("TxtPassword")->text().isEmpty());
    // The reset and new password stay in memory, and Nast.rin appears only on save.
    QVERIFY(!std::filesystem::exists(h.dir / "Nast.rin"));

    h.child<QLineEdit>("Text1")->setText(QStringLiteral("Почта"));
    h.child<QLineEdit>("Text2")->setText(QStringLiteral("секрет"));
    // CmdNew adds a row from the Text1 and Text2 boxes.
    h.child<QPushButton>("CmdNew")->click();
    QCOMPARE(h.names(), QStringList{QStringLiteral("Почта")});
    h.child<QPushButton>("CmdSecret")->click();
    QTRY_VERIFY(!h.actions->secretWindow());
    // Saving closes the window and unloads the table, so the next open must ask for the password
    // again.
    QVERIFY(!h.actions->secretTableLoaded());
    QVERIFY(std::filesystem::exists(h.dir / "Nast.rin"));

    // Opened again: no rows at all until the new password is typed.
    h.prompter.messages.clear();
    h.open();
    // Now that Nast.rin exists it loads without any message, yet no rows show before the password.
    QVERIFY(h.prompter.messages.isEmpty());
    QCOMPARE(h.names(), QStringList{});
    h.typePassword(QStringLiteral("пароль"));
    QCOMPARE(h.names(), QStringList{QStringLiteral("Почта")});
    // The passwords stay hidden, in the list and in the box, until asked for.
    auto* list = h.child<QTreeWidget>("LVSecret");
    // Hidden passwords show as eight bullets whatever their length. The stored one has six
    // letters.
    QCOMPARE(list->topLevelItem(0)->text(1), QString(8, QChar(0x2022)));
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(h.child<QLineEdit>("Text2")->text(), QStringLiteral("секрет"));
    QCOMPARE(h.child<QLineEdit>("Text2")->echoMode(), QLineEdit::Password);
    // One checkbox reveals both the list column and the Text2 box.
    h.child<QCheckBox>("ChkShowPasswords")->setChecked(true);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("секрет"));
    QCOMPARE(h.child<QLineEdit>("Text2")->echoMode(), QLineEdit::Normal);
  }

  void wrongPasswordOrDecliningTheResetIsRefused() {
    Harness h;
    seedTable(h.dir, {"a"});
    h.open();
    // Captured before any password, so it records what a refused try must leave unchanged.
    const QString before = h.names().join(',');
    h.typePassword(QStringLiteral("guess"));
    // Declining the reset question refuses the special word with the same message as a wrong
    // password.
    h.prompter.answers = {false};
    h.typePassword(QStringLiteral("4tav8"));
    QCOMPARE(h.prompter.messages,
             (QStringList{QStringLiteral("In access refused !"), QStringLiteral("In access refused !")}));
    QVERIFY(h.child<QFrame>("FrameSecret")->isVisible());
    QVERIFY(h.child<QLineEdit>("TxtPassword")->text().isEmpty());
    QCOMPARE(h.names().join(','), before);
  }

  void exitDiscardsAChangedPasswordAndEdits() {
    Harness h;
    seedTable(h.dir, {"a", "b"});
    // The file's bytes are kept to prove that Exit writes nothing.
    const std::string stored = h.dir.read("Nast.rin");
    h.open();
    h.typePassword(QStringLiteral("old"));
    QCOMPARE(h.names(), (QStringList{"a", "b"}));
    h.prompter.passwords = {QStringLiteral("new")};
    // CmdSmenaPas takes its new password from the prompter. dropRow(0, 1) moves "a" below "b".
    h.child<QPushButton>("CmdSmenaPas")->click();
    h.actions->secretWindow()->dropRow(0, 1);
    QCOMPARE(h.names(), (QStringList{"b", "a"}));
    h.actions->secretWindow()->findChild<QAction*>(QStringLiteral("nmuSecExit"))->trigger();
    QTRY_VERIFY(!h.actions->secretWindow());
    // Exit drops the password change and the reorder alike. The file is byte for byte the one
    // seeded.
    QCOMPARE(h.dir.read("Nast.rin"), stored);

    h.open();
    h.typePassword(QStringLiteral("new"));
    // "new" was never saved, so it is refused while "old" still opens the table in its first
    // order.
    QCOMPARE(h.prompter.messages, QStringList{QStringLiteral("In access refused !")});
    h.typePassword(QStringLiteral("old"));
    QCOMPARE(h.names(), (QStringList{"a", "b"}));
  }

  void rowCommandsReportAndImport() {
    Harness h;
    seedTable(h.dir, {"a", "b"});
    // Three lines, the middle one blank. Import adds only n1 and n2, n2 with empty password and
    // description.
    h.dir.write("in.txt", "n1\tp1\td1\r\n\r\nn2\t\t\r\n");
    h.open();
    h.typePassword(QStringLiteral("old"));
    SecretWindow* w = h.actions->secretWindow();
    w->selectRow(1);
    QCOMPARE(h.child<QLineEdit>("Text1")->text(), QStringLiteral("b"));
    QVERIFY(h.child<QPushButton>("CmdEdit")->isEnabled());
    h.child<QLineEdit>("Text1")->setText(QStringLiteral("B"));
    h.child<QPushButton>("CmdEdit")->click();
    // Applying an edit disables CmdEdit again.
    QVERIFY(!h.child<QPushButton>("CmdEdit")->isEnabled());
    w->selectRow(0);
    h.prompter.answers = {true};
    QTest::keyClick(h.child<QTreeWidget>("LVSecret"), Qt::Key_Delete);
    // The delete question names the row after a CRLF. Answering true removes "a" and leaves only
    // "B".
    QCOMPARE(h.prompter.questions, QStringList{QStringLiteral("Are you sure you want to Delete?\r\na")});
    QCOMPARE(h.names(), QStringList{"B"});

    // Both hooks are replaced so neither a file dialog nor an outside viewer opens.
    w->chooseImportFile = [&](QWidget*) { return QString::fromStdString((h.dir / "in.txt").string()); };
    QString opened;
    w->openFile = [&](const QString& file) { opened = file; };
    w->findChild<QAction*>(QStringLiteral("nmuSecLoad"))->trigger();
    QCOMPARE(h.names(), (QStringList{"B", "n1", "n2"}));
    w->findChild<QAction*>(QStringLiteral("nmuSecReport"))->trigger();
    QCOMPARE(opened, QString::fromStdString((h.dir / "secret.txt").string()));
    // The report writes every row in table order, tab-separated with CRLF, as secret.txt, and
    // hands that path to openFile.
    QCOMPARE(h.dir.read("secret.txt"), std::string("B\tp\td\r\nn1\tp1\td1\r\nn2\t\t\r\n"));
    QVERIFY(h.prompter.messages.isEmpty());
  }

  // Edit writes the boxes over the current row, so the boxes must hold that row however it
  // became current: a drag (whose press makes the dragged row current) or the arrow keys.
  void theEditBoxesFollowTheCurrentRow() {
    Harness h;
    seedTable(h.dir, {"a", "b", "c"});
    h.open();
    h.typePassword(QStringLiteral("old"));
    SecretWindow* w = h.actions->secretWindow();
    auto* list = h.child<QTreeWidget>("LVSecret");
    auto* name = h.child<QLineEdit>("Text1");
    w->selectRow(0);
    // Row 2 is made current as a drag's press would, after row 0 was selected, so the drop alone
    // must refresh the boxes.
    list->setCurrentItem(list->topLevelItem(2));
    w->dropRow(2, 0);
    QCOMPARE(h.names(), (QStringList{"c", "a", "b"}));
    QCOMPARE(name->text(), QStringLiteral("c"));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(name->text(), QStringLiteral("a"));
    h.child<QLineEdit>("Text3")->setText(QStringLiteral("changed"));
    h.child<QPushButton>("CmdEdit")->click();
    // Only row 1, the one made current by the arrow key, takes "changed".
    QCOMPARE(w->table().rows(), (mevro::SecretRows{{"c", "p", "d"}, {"a", "p", "changed"}, {"b", "p", "d"}}));
  }
};

QTEST_MAIN(SecretTableTest)
#include "secret_table_test.moc"
