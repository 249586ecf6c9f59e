// SPDX-License-Identifier: GPL-3.0-or-later
// The record dialog: its fields in each mode, the picture chooser, OK into the loaded
// Section or another Section's file, refusals, and a new Subsection in another Section.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "core/editing/record_ops.h"
#include "core/storage/catalogue.h"
#include "gui/editing/url_record_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/record_actions.h"
#include "gui/mainwindow/url_list_model.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::Catalogue;
using mevro::DataFolder;
using mevro::RecordMode;
using mevro::gui::UrlRecordDialog;
using mevro::test::ScriptedPrompter;
using mevro::test::TempDir;

// Registers RecordMode with the meta-type system, which addColumn and QFETCH need in order to
// carry it as test data.
Q_DECLARE_METATYPE(mevro::RecordMode)

namespace {

// Records are '*'-separated: address, date and time, picture file and description. These two are
// reused verbatim to check moved lines byte for byte.
const char* const kA = "http://a*01-01-2020 10:00:00*a.jpg*Alpha";
const char* const kB = "http://b*01-02-2020 10:00:00*b.jpg*Beta";

// Section Links holds News with records A and B, then an empty Work. Section Other holds Far, an
// empty line and one record. Three picture files sit in image/, and News is shown, so the list has
// A as row 0 and B as row 1.
struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 2\r\nLinks\r\nOther\r\n");
    dir.write("Vkl1.raz", std::string("#News\r\n") + kA + "\r\n" + kB + "\r\n#Work\r\n");
    dir.write("Vkl2.raz", "#Far\r\n\r\nhttp://f*d**f\r\n");
    dir.write("image/a.jpg", "x");
    dir.write("image/b.jpg", "x");
    dir.write("image/c.bmp", "x");
    openWindow();
    start();
    window->views().showSubsection(1);
  }
  // Selects every given row, makes the first given row current without changing the selection,
  // then emits clicked so the window updates as it would after a click. The list must not be
  // empty, since its first element is read.
  void select(std::initializer_list<int> rows) {
    auto* lv = controlsOf(*window).LV1;
    auto* model = window->views().urlModel();
    lv->clearSelection();
    for (int r : rows)
      lv->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    lv->selectionModel()->setCurrentIndex(model->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    lv->clicked(model->index(*rows.begin(), 0));
  }
  UrlRecordDialog* open(RecordMode mode) {
    return window->findChild<mevro::gui::RecordActions*>()->openRecordDialog(mode);
  }
  const mevro::LineList& lines() { return catalogue->section.lines(); }
};

}  // namespace

class UrlRecordDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void fieldsFollowTheMode_data() {
    QTest::addColumn<RecordMode>("mode");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("picture");
    // Enabled: target combos, address, description, picture label, chooser, new Subsection;
    // then whether the http/mailto options show.
    QTest::addColumn<QString>("states");
    // Reading "011110-" for Edit: the Section combo is off; the address, description, picture
    // label and chooser are on; the new-Subsection button is off; and the http/mailto options are
    // hidden.
    QTest::newRow("add") << RecordMode::Add << 1 << "Add Url"
                         << "http://"
                         << ""
                         << ""
                         << "111111+";
    QTest::newRow("edit") << RecordMode::Edit << 1 << "Edit Url"
                          << "http://b"
                          << "Beta"
                          << "b.jpg"
                          << "011110-";
    QTest::newRow("copy one") << RecordMode::Copy << 1 << "Copy Url"
                              << "http://b"
                              << "Beta"
                              << "b.jpg"
                              << "111111-";
    // With two rows selected, the address box holds a count of the selected rows instead of an
    // address. Only the Section combo and the new-Subsection button stay enabled.
    QTest::newRow("copy several") << RecordMode::Copy << 2 << "Copy Url"
                                  << "Выбранных ссылок: 2"
                                  << ""
                                  << "b.jpg"
                                  << "100001-";
    QTest::newRow("cut one") << RecordMode::Cut << 1 << "Cut Url"
                             << "http://b"
                             << "Beta"
                             << "b.jpg"
                             << "100001-";
    QTest::newRow("cut several") << RecordMode::Cut << 2 << "Cut Url"
                                 << "Выбранных ссылок: 2"
                                 << ""
                                 << "b.jpg"
                                 << "100001-";
  }
  void fieldsFollowTheMode() {
    QFETCH(RecordMode, mode);
    QFETCH(int, selected);
    Harness h;
    if (selected == 2)
      h.select({1, 0});
    else
      h.select({1});
    UrlRecordDialog* d = h.open(mode);
    QVERIFY(d);
    QTEST(d->windowTitle(), "title");
    QCOMPARE(d->ComboSection->currentText(), QStringLiteral("1. Links"));
    QCOMPARE(d->ComboSubSection->currentText(), QStringLiteral("News"));
    QTEST(d->TxtUrl->text(), "url");
    QTEST(d->TxtOpisanie->toPlainText(), "description");
    QTEST(d->LblPictureUrl->text(), "picture");
    QString states;
    for (QWidget* w : std::initializer_list<QWidget*>{d->ComboSection, d->TxtUrl, d->TxtOpisanie, d->LblPictureUrl,
                                                      d->CmdAddPicture, d->CmdAdd})
      states += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    states += d->OptUrl->isVisibleTo(d) && d->OptMail->isVisibleTo(d) ? QLatin1Char('+') : QLatin1Char('-');
    QTEST(states, "states");
    // Edit keeps the record in its own Subsection: the combo is disabled and lists only that one.
    QCOMPARE(d->ComboSubSection->isEnabled(), mode != RecordMode::Edit);
    if (mode == RecordMode::Edit) QCOMPARE(d->ComboSubSection->count(), 1);
  }

  void pictureChooserHoldsOkUntilClosed() {
    Harness h;
    UrlRecordDialog* d = h.open(RecordMode::Add);
    // Opening the chooser turns its button into an OK and disables the dialog's OK, so the dialog
    // cannot be confirmed while the list is open.
    d->CmdAddPicture->click();
    QVERIFY(!d->CmdOK->isEnabled());
    QVERIFY(d->ComboPic->isVisibleTo(d));
    QCOMPARE(d->CmdAddPicture->text(), QStringLiteral("OK"));
    QStringList items;
    for (int i = 0; i < d->ComboPic->count(); ++i) items << d->ComboPic->itemText(i);
    // An empty entry stands for no picture. The .bmp file comes before both .jpg files, so the
    // list is not simply ordered by name.
    QCOMPARE(items, (QStringList{"", "c.bmp", "a.jpg", "b.jpg"}));
    // Index 2 is a.jpg. A second click confirms it, hides the list and enables OK again.
    d->ComboPic->setCurrentIndex(2);
    d->CmdAddPicture->click();
    QVERIFY(d->CmdOK->isEnabled());
    QVERIFY(!d->ComboPic->isVisibleTo(d));
    QCOMPARE(d->LblPictureUrl->text(), QStringLiteral("a.jpg"));
    d->OptMail->click();
    QCOMPARE(d->TxtUrl->text(), QStringLiteral("mailto:"));
  }

  void addPutsTheRecordFirstAndCloses() {
    Harness h;
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Add);
    d->TxtUrl->setText(QStringLiteral("http://new"));
    d->TxtOpisanie->setPlainText(QStringLiteral("two\nlines"));
    d->ComboSubSection->setCurrentIndex(1);  // Work
    d->CmdOK->click();
    QTRY_VERIFY(d.isNull());
    QCOMPARE(h.lines().size(), std::size_t{5});
    QCOMPARE(h.lines()[3], std::string("#Work"));
    QVERIFY(h.lines()[4].starts_with("http://new*"));
    // The newline in the description became a space, which keeps the record on one line. Having no
    // picture leaves that field empty between two stars.
    QVERIFY(h.lines()[4].ends_with("**two lines"));
    // Status panel 3 shows a star after a write. The refused address test below leaves it empty.
    QCOMPARE(h.window->panel(3), QStringLiteral("*"));
  }

  void aLockedSectionIsOfferedGreyedAndNothingIsWrittenIntoIt() {
    Harness h;
    // The second Section's flag of "1" makes it locked, as the combo caption then shows.
    h.catalogue->tabs.setProtectionFlags({"0", "1"});
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Add);
    QCOMPARE(d->ComboSection->itemText(1), QStringLiteral("2. Other (locked)"));
    auto* model = qobject_cast<QStandardItemModel*>(d->ComboSection->model());
    QVERIFY(!(model->item(1)->flags() & Qt::ItemIsEnabled));
    // Forced onto it, the dialog lists none of its Subsections and OK writes nothing.
    d->ComboSection->setCurrentIndex(1);
    d->listSubsections();
    QCOMPARE(d->ComboSubSection->count(), 0);
    d->TxtUrl->setText(QStringLiteral("http://x.example/"));
    d->CmdOK->click();
    // The refusal uses the message for the current language, the dialog stays open, and Section
    // 2's file is left untouched.
    QCOMPARE(h.prompter.messages,
             QStringList{QString::fromStdString(mevro::lockedMessage(h.catalogue->prefs.language))});
    QVERIFY(d);
    QCOMPARE(h.dir.read("Vkl2.raz"), std::string("#Far\r\n\r\nhttp://f*d**f\r\n"));
    d->close();
  }

  void theDialogClosesWhenTheSectionsAreRenumbered() {
    Harness h;
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Add);
    // Creating a third Section renumbers the Sections the dialog lists, so the dialog closes. The
    // wait allows for a deferred deletion.
    h.prompter.inputs = {QStringLiteral("Third")};
    h.window->commands().action(mevro::gui::Command::NewSection)->trigger();
    QCOMPARE(h.catalogue->sectionCount(), 3);
    QTRY_VERIFY(d.isNull());
  }

  void theDescriptionKeepsEveryCharacterAndIsOneLine() {
    Harness h;
    // A no-break space (0xA0) in the stored description survives Copy untouched.
    h.catalogue->section.change([](mevro::LineList& l) { l.set(1, "http://a*01-01-2020 10:00:00*a.jpg*Al\xA0pha"); });
    h.window->views().showSubsection(1);
    h.select({0});
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Copy);
    d->ComboSubSection->setCurrentIndex(1);  // Work
    d->CmdOK->click();
    QTRY_VERIFY(d.isNull());
    // After Copy into Work, the line at index 4 ends with that single byte unchanged.
    QVERIFY(h.lines()[4].ends_with("*a.jpg*Al\xA0pha"));

    // Typed text keeps it too; the box starts at the address, Tab leaves the description
    // and Enter there confirms instead of breaking the line.
    d = h.open(RecordMode::Add);
    QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->TxtUrl));
    QVERIFY(d->TxtOpisanie->tabChangesFocus());
    d->TxtUrl->setText(QStringLiteral("http://n.example/"));
    // Typed U+00A0 is also stored as the single byte 0xA0, not in its two-byte UTF-8 form.
    d->TxtOpisanie->setPlainText(QStringLiteral("new\u00A0one"));
    // Return in the description confirms the dialog, and the new record goes first in News, at
    // index 1.
    QTest::keyClick(d->TxtOpisanie, Qt::Key_Return);
    QTRY_VERIFY(d.isNull());
    QVERIFY(h.lines()[1].starts_with("http://n.example/*"));
    QVERIFY(h.lines()[1].ends_with("*new\xA0one"));
  }

  void editChangesTheRowInPlace() {
    Harness h;
    // Sorting changes only the view: row 1 is now A, while its stored line is still at index 1.
    h.window->views().sortColumn(0);  // descending: b, a
    h.select({1});                    // http://a
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Edit);
    d->TxtOpisanie->setPlainText(QStringLiteral("Changed"));
    d->CmdOK->click();
    QTRY_VERIFY(d.isNull());
    auto* model = h.window->views().urlModel();
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("Changed"));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("http://b"));
    // The edit gives the record a date other than its original one, while its address and picture
    // stay.
    QVERIFY(model->index(1, 2).data().toString() != QStringLiteral("01-01-2020 10:00:00"));
    QVERIFY(h.lines()[1].starts_with("http://a*"));
    QVERIFY(h.lines()[1].ends_with("*a.jpg*Changed"));
    // The edited row stays selected, and its buttons stay usable.
    QVERIFY(controlsOf(*h.window).LV1->selectionModel()->isRowSelected(1));
    QVERIFY(controlsOf(*h.window).CmdEdit->isEnabled());
    // The details below the list show the edited record, not the old one.
    QCOMPARE(h.window->findChild<QLineEdit*>(QStringLiteral("TxtOp"))->text(), QStringLiteral("Changed"));
    QCOMPARE(h.window->panel(4), model->index(1, 2).data().toString());
  }

  void anAddressWithAStarIsRefusedAndTheDialogStays() {
    Harness h;
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Add);
    // The star is the field separator, so an address containing one is refused with a message that
    // names it.
    d->TxtUrl->setText(QStringLiteral("http://x*y"));
    d->CmdOK->click();
    QCOMPARE(h.prompter.messages.size(), 1);
    QVERIFY(h.prompter.messages[0].contains(QLatin1Char('*')));
    QVERIFY(!d.isNull());
    QCOMPARE(h.lines().size(), std::size_t{4});
    QCOMPARE(h.window->panel(3), QString());
  }

  void cutOfSeveralRowsToAnotherSectionMovesThemUnchanged() {
    Harness h;
    h.select({0, 1});
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Cut);
    d->ComboSection->setCurrentIndex(1);
    // activated is emitted by hand, as a user's choice would emit it, so the Subsections of Other
    // are listed with Far selected.
    d->ComboSection->activated(1);
    QCOMPARE(d->ComboSubSection->currentText(), QStringLiteral("Far"));
    d->CmdOK->click();
    QTRY_VERIFY(d.isNull());
    // Both lines go under "#Far" exactly as they were, dates included, with B above A and ahead of
    // Far's existing content.
    QCOMPARE(h.dir.read("Vkl2.raz"), std::string("#Far\r\n") + kB + "\r\n" + kA + "\r\n\r\nhttp://f*d**f\r\n");
    QCOMPARE(h.lines(), (mevro::Lines{"#News", "#Work"}));
    QCOMPARE(h.window->views().rowCount(), 0);
    QVERIFY(std::filesystem::exists(h.dir / "image/a.jpg"));
  }

  void cutOfOneRowMovesTheSelectedRowWhenTheFocusRestsOnAnother() {
    Harness h;
    h.select({0});  // A selected; then the focus moves to B without selecting it (Ctrl+Space)
    auto* lv = controlsOf(*h.window).LV1;
    // The current index moves to B without selecting it, yet the dialog takes its record from the
    // selected row, A.
    lv->selectionModel()->setCurrentIndex(h.window->views().urlModel()->index(1, 0), QItemSelectionModel::NoUpdate);
    QPointer<UrlRecordDialog> d = h.open(RecordMode::Cut);
    QCOMPARE(d->TxtUrl->text(), QStringLiteral("http://a"));
    d->ComboSubSection->setCurrentIndex(1);  // Work
    d->CmdOK->click();
    QTRY_VERIFY(d.isNull());
    // News keeps B alone, and A now sits under "#Work" at index 3 with its picture and
    // description.
    QCOMPARE(h.lines().size(), 4u);
    QCOMPARE(h.lines()[1], std::string(kB));
    QVERIFY(h.lines()[3].starts_with("http://a*") && h.lines()[3].ends_with("*a.jpg*Alpha"));
  }

  void newSubsectionInAnotherSectionRefusesANameDifferingOnlyInCase() {
    Harness h;
    UrlRecordDialog* d = h.open(RecordMode::Add);
    d->ComboSection->setCurrentIndex(1);
    d->ComboSection->activated(1);
    // The inputs are taken one per prompt: "far" for the first click and "Fresh" for the second.
    h.prompter.inputs = {QStringLiteral("far"), QStringLiteral("Fresh")};
    d->CmdAdd->click();
    QCOMPARE(h.prompter.proposals.value(0), QStringLiteral("Subsection - 2"));
    // "far" matches the existing Far when case is ignored, so it is refused. The proposal numbers
    // on from Far, the one Subsection there.
    QCOMPARE(h.prompter.messages, QStringList{QStringLiteral("No unique name!")});
    d->CmdAdd->click();
    QCOMPARE(d->ComboSubSection->currentText(), QStringLiteral("Fresh"));
    // The new Subsection is appended to Section 2's file at once, while the dialog is still open.
    QCOMPARE(h.dir.read("Vkl2.raz"), std::string("#Far\r\n\r\nhttp://f*d**f\r\n#Fresh\r\n"));
  }
};

QTEST_MAIN(UrlRecordDialogTest)
#include "url_record_dialog_test.moc"
