// SPDX-License-Identifier: GPL-3.0-or-later
// Protected Sections in the main window: marking, the lock at start-up and on a tab
// change, the password frame and what a locked Section leaves reachable.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "core/secret/cipher.h"
#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "core/storage/catalogue.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/protection_actions.h"
#include "gui/secret/secret_window.h"
#include "support/scripted_prompter.h"
#include "support/secret_files.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Catalogue;
using mevro::DataFolder;
using mevro::test::ScriptedPrompter;
using mevro::test::TempDir;

namespace {

// Builds a catalogue of two Sections but does not start the window, so a test can seed or break
// files between construction and start(). Vkl1.raz holds three lines and Vkl2.raz one, which are
// the counts the tests compare later.
struct Harness : mevro::test::WindowHarness {
  explicit Harness(std::initializer_list<const char*> flags = {}) {
    dir.write("Label.son", " 2\r\nLinks\r\nBank\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n#Work\r\n");
    dir.write("Vkl2.raz", "#Accounts\r\n");
    // Flags are written only when some are given. Without them the first test sees one "0" per
    // Section listed in Label.son.
    if (flags.size() > 0) mevro::test::writeProtectionFlags(dir, flags);
    openWindow();
  }
  // Return in the box is what submits the password frame; typing alone does nothing.
  void typePassword(const QString& text) {
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("TxtEnterPass"));
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
  }
  // True only when every sign of the lock holds: frame shown, button tagged "Cancel", editing
  // disabled, both views empty and panel 1 at "0 / 0". A mismatch between frame and catalogue only
  // warns, so the result follows the frame.
  bool locked() {
    const auto c = controlsOf(*window);
    const bool frame = !window->findChild<QFrame*>(QStringLiteral("FrameEnterPass"))->isHidden();
    if (frame != catalogue->section.locked()) qWarning("password frame and lock disagree");
    return frame &&
           window->findChild<QPushButton*>(QStringLiteral("CmdPaswOK"))->property("tag").toString() ==
               QStringLiteral("Cancel") &&
           !c.CmdAdd->isEnabled() && !c.ChkSecretno->isEnabled() &&
           !window->findChild<QComboBox*>(QStringLiteral("ComboVCommand"))->isEnabled() &&
           !menusOf(*window).mnu1DelSec->isEnabled() && c.TV1->model()->rowCount() == 0 &&
           c.LV1->model()->rowCount() == 0 && window->panel(1) == QStringLiteral("0 / 0");
  }
  // This is not the negation of locked(). A read-only Section, with its frame hidden and CmdAdd
  // disabled, satisfies neither.
  bool open() {
    const auto c = controlsOf(*window);
    return window->findChild<QFrame*>(QStringLiteral("FrameEnterPass"))->isHidden() && !catalogue->section.locked() &&
           window->findChild<QPushButton*>(QStringLiteral("CmdPaswOK"))->property("tag").toString() ==
               QStringLiteral("OK") &&
           c.CmdAdd->isEnabled() && c.ChkSecretno->isEnabled() && menusOf(*window).mnu1DelSec->isEnabled();
  }
};

using mevro::test::seedTablePassword;

}  // namespace

class SecretProtectionTest : public QObject {
  Q_OBJECT

 private slots:
  // Table password "old" is seeded before start(), so marking needs no prompt here. Both Sections
  // start with flag "0" because the default harness writes no protection flags.
  void markingTheCurrentSectionLocksItAndTheTablePasswordOpensIt() {
    Harness h;
    seedTablePassword(h.dir, "old");
    h.start();
    const auto c = controlsOf(*h.window);
    QCOMPARE(h.catalogue->tabs.protectionFlags(), (mevro::Lines{"0", "0"}));
    QCOMPARE(c.TV1->model()->rowCount(), 2);
    QCOMPARE(c.ChkSecretno->text(), QStringLiteral("Non secret"));

    // The table already has a password, so the click marks and locks at once. Compare the
    // first-use test, where marking waits for a saved password.
    c.ChkSecretno->click();
    QCOMPARE(h.catalogue->tabs.protectionFlags()[0], std::string("1"));
    QCOMPARE(c.ChkSecretno->text(), QStringLiteral("Secret"));
    QVERIFY(h.locked());
    QCOMPARE(h.window->findChild<QLineEdit*>(QStringLiteral("TxtEnterPass"))->echoMode(), QLineEdit::Password);

    // The special word is no key while the table has a password of its own.
    h.typePassword(QStringLiteral("4tav8"));
    h.typePassword(QStringLiteral("wrong"));
    // Each refused try adds one message, so two wrong words give exactly two.
    QCOMPARE(h.prompter.messages,
             (QStringList{QStringLiteral("In access refused !"), QStringLiteral("In access refused !")}));
    QVERIFY(h.locked());
    // A refusal also clears the box, ready for the next try.
    QVERIFY(h.window->findChild<QLineEdit*>(QStringLiteral("TxtEnterPass"))->text().isEmpty());

    h.typePassword(QStringLiteral("old"));
    QVERIFY(h.open());
    QCOMPARE(c.TV1->model()->rowCount(), 2);
    // All three lines of Vkl1.raz are back once the password is accepted.
    QCOMPARE(h.catalogue->section.size(), std::size_t{3});

    // Unmarking changes the flag but not the view.
    c.ChkSecretno->click();
    QCOMPARE(h.catalogue->tabs.protectionFlags()[0], std::string("0"));
    // Unmarking does not lock again: the open checks still hold with flag "0".
    QVERIFY(h.open());
  }

  void firstUseOfSecretSetsTheTablePasswordBeforeAnythingLocks() {
    Harness h;
    h.start();
    const auto c = controlsOf(*h.window);
    // Cancelling the new password and leaving the table: nothing is marked or locked.
    h.prompter.passwords = {QString()};
    c.ChkSecretno->click();
    QCOMPARE(h.catalogue->tabs.protectionFlags()[0], std::string("0"));
    QVERIFY(!c.ChkSecretno->isChecked());
    QVERIFY(h.open());
    auto* actions = h.window->findChild<mevro::gui::ProtectionActions*>();
    // Cancelling leaves the secret window up with its table open. Only closing it ends first use.
    QVERIFY(actions->secretWindow() && actions->secretWindow()->table().isOpen());
    QCOMPARE(h.prompter.prompts, QStringList{QStringLiteral("Enter new password\r\nNo empty password !")});
    actions->secretWindow()->close();
    // The window goes away only once the event loop runs, so QTRY polls rather than checking once.
    QTRY_VERIFY(!actions->secretWindow());
    QVERIFY(h.open());
    QCOMPARE(h.prompter.messages, QStringList{});

    // A password given and saved: the Section is marked and locked, and the password opens it.
    h.prompter.passwords = {QStringLiteral("pw")};
    c.ChkSecretno->click();
    // The new password alone neither marks nor locks. Both wait for CmdSecret to save the table.
    QVERIFY(h.open());
    actions->secretWindow()->findChild<QPushButton*>(QStringLiteral("CmdSecret"))->click();
    QTRY_VERIFY(!actions->secretWindow());
    QCOMPARE(h.catalogue->tabs.protectionFlags()[0], std::string("1"));
    QVERIFY(c.ChkSecretno->isChecked());
    QVERIFY(h.locked());
    // Now that the table has a password the special word is refused, and that refusal is the
    // single message checked at the end.
    h.typePassword(QStringLiteral("4tav8"));
    QVERIFY(h.locked());
    h.typePassword(QStringLiteral("pw"));
    QVERIFY(h.open());
    QCOMPARE(h.prompter.messages, QStringList{QStringLiteral("In access refused !")});
  }

  void aSectionThatCouldNotBeReadIsReadOnlyWithItsReason() {
    Harness h;
    // A directory under the Section's file name makes reading it fail.
    std::filesystem::remove(h.dir / "Vkl2.raz");
    std::filesystem::create_directory(h.dir / "Vkl2.raz");
    h.start();
    const auto c = controlsOf(*h.window);
    auto* views = h.window->findChild<mevro::gui::CatalogueViews*>();
    // The failure is reported once through the prompter and also kept in panel 5 as "Read only: "
    // plus the same text.
    views->selectSection(2);
    const QString error = QString::fromStdString("Error read " + (h.dir / "Vkl2.raz").string());
    QCOMPARE(h.prompter.messages, QStringList{error});
    QCOMPARE(h.window->panel(5), QStringLiteral("Read only: ") + error);
    // Read-only is not locked: no password frame, editing disabled, yet ChkSecretno stays enabled.
    QVERIFY(h.window->findChild<QFrame*>(QStringLiteral("FrameEnterPass"))->isHidden());
    QVERIFY(!c.CmdAdd->isEnabled());
    QVERIFY(!c.CmdAddSubSec->isEnabled());
    QVERIFY(!menusOf(*h.window).mnu1DelSec->isEnabled());
    QVERIFY(!menusOf(*h.window).mnuPopMenuAddUrl->isEnabled());
    QVERIFY(c.ChkSecretno->isEnabled());
    views->selectSection(1);
    QVERIFY(h.open());
    // Leaving the broken Section clears its reason from panel 5.
    QCOMPARE(h.window->panel(5), QString());
  }

  void protectedSectionsLockAtStartUpAndOnTabChangeAndFlagsAreWrittenAtShutdown() {
    // Three flags for two Sections. The third is surplus, and shutdown drops it.
    Harness h({"1", "0", "1"});
    h.start();
    QCOMPARE(h.catalogue->currentSection, 1);
    QVERIFY(h.locked());
    QVERIFY(controlsOf(*h.window).ChkSecretno->isChecked());
    // Nothing reaches the lines of a locked Section.
    QVERIFY(!h.catalogue->section.change([](mevro::LineList& l) { l.clear(); }));

    auto* views = h.window->findChild<mevro::gui::CatalogueViews*>();
    views->selectSection(2);
    QVERIFY(h.open());
    QCOMPARE(h.catalogue->section.lines(), (mevro::Lines{"#Accounts"}));
    // Coming back to a protected Section locks it again.
    views->selectSection(1);
    QVERIFY(h.locked());

    // Without a table password the special word opens the Section; a missing Nast.rin is
    // a table not made yet, not a read error.
    h.typePassword(QStringLiteral("4tav8"));
    QCOMPARE(h.prompter.messages, QStringList{});
    QVERIFY(h.open());
    QCOMPARE(h.catalogue->section.size(), std::size_t{3});

    // Flags are written here, so they are read back only after shutDown.
    h.window->shutDown(false);
    mevro::KeystreamGenerator g;
    const auto flags = mevro::readProtectionFlags(DataFolder(h.dir.path()), g, "Vorkelmas");
    QVERIFY(flags.has_value());
    QCOMPARE(*flags, (mevro::Lines{"1", "0"}));  // the surplus entry is gone
  }
};

QTEST_MAIN(SecretProtectionTest)
#include "secret_protection_test.moc"
