// SPDX-License-Identifier: GPL-3.0-or-later
// FrmCopySubSec: the target list, the duplicate refusal that keeps the dialog open, the
// transfer of the lines collected when it opened, and the dialog without another Section.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

#include "core/editing/record_ops.h"
#include "core/editing/subsection_ops.h"
#include "core/storage/catalogue.h"
#include "core/storage/safe_write.h"
#include "gui/common/prompter.h"
#include "gui/editing/copy_subsection_dialog.h"

using namespace mevro;
using namespace mevro::gui;
namespace fs = std::filesystem;

namespace {

// Stands in for the message boxes: it keeps each message text so a test can compare exactly what
// the dialog reported, and it drops the title and the icon.
class RecordingPrompter : public Prompter {
 public:
  void message(QWidget*, const QString& text, const QString&, QMessageBox::Icon) override { messages << text; }
  QStringList messages;
};

// One record line, placed under "#News" in Section One, so the tests can check that it reaches the
// target file unchanged.
const std::string R1 = "http://one*01-01-2020 10:00:00**one";

}  // namespace

class CopySubsectionDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets a new temporary folder, so its Label.son and Vkl*.raz files start from nothing.
  // The prompter is a member and outlives a single test, so its messages are cleared here.
  void init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    root = dir->path().toStdString();
    prompter.messages.clear();
  }
  // Dropping the QTemporaryDir removes the folder and every file written during the test.
  void cleanup() { dir.reset(); }

  // With One current, the list holds Two and Three. Two has flag "1", so its entry is labelled
  // "(locked)" and disabled, and the selection starts on Three at index 1.
  void aLockedSectionIsListedGreyedAndCannotBeChosen() {
    auto cat = open({{"One", {"#News", R1, "#Work"}}, {"Two", {"#Far"}}, {"Three", {"#Other"}}});
    // The flags follow the Section order, so only Two is locked.
    cat->tabs.setProtectionFlags({"0", "1", "0"});
    // The lines of Subsection 1 (News) are collected here, before the dialog is built.
    auto start = beginSubsectionTransfer(*cat, 1, TransferMode::Copy);
    // QPointer turns null once the dialog deletes itself, so the tests can observe the dialog
    // closing.
    QPointer<CopySubsectionDialog> dialog = new CopySubsectionDialog(*cat, prompter, start);
    QComboBox* list = dialog->sectionList();
    QCOMPARE(list->itemText(0), QStringLiteral("2. Two (locked)"));
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    QVERIFY(!(model->item(0)->flags() & Qt::ItemIsEnabled));
    QCOMPARE(list->currentIndex(), 1);
    // Forced onto it all the same, OK writes nothing there.
    list->setCurrentIndex(0);
    // OK on the locked target leaves Vkl2.raz unchanged and reports the locked message in the
    // catalogue's language.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(lines(2), (Lines{"#Far"}));
    QCOMPARE(prompter.messages, QStringList{QString::fromStdString(lockedMessage(cat->prefs.language))});
    // If the dialog has already deleted itself, data() is null and this delete does nothing.
    delete dialog.data();
  }

  // Two's "#NEWS" counts as a clash with "News" even though the case differs. The refusal shows
  // the name and leaves both the dialog and Vkl2.raz as they were.
  void listsTheOtherSectionsAndStaysOpenOnADuplicateName() {
    auto cat = open({{"One", {"#News", R1, "#Work"}}, {"Two", {"#NEWS"}}, {"Three", {"#Other"}}});
    auto start = beginSubsectionTransfer(*cat, 1, TransferMode::Copy);
    QPointer<CopySubsectionDialog> dialog = new CopySubsectionDialog(*cat, prompter, start);
    QSignalSpy transferred(dialog.data(), &CopySubsectionDialog::transferred);
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Copy Subsection"));
    // The tag is "2" for a copy here and "1" for a move in the next test.
    QCOMPARE(dialog->property("tag").toString(), QStringLiteral("2"));
    QCOMPARE(dialog->findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QStringLiteral("Choose section"));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    // It names the Subsection, and its title is not cut.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LblSubsection"))->text(), QStringLiteral("Subsection: News"));
    QVERIFY(dialog->width() > dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()));
    QComboBox* list = dialog->sectionList();
    // Only two entries, because the current Section One is left out of its own target list.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("2. Two"));
    QCOMPARE(list->currentIndex(), 0);

    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(prompter.messages, QStringList{QStringLiteral("Не уникальное имя: News")});
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(lines(2), (Lines{"#NEWS"}));

    // Choosing Three makes OK append the collected "#News" and R1 after "#Other". The dialog then
    // closes, emits transferred(false) for a copy, and leaves Vkl1.raz untouched.
    list->setCurrentIndex(1);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(transferred.count(), 1);
    QCOMPARE(transferred.at(0).at(0).toBool(), false);
    QCOMPARE(lines(3), (Lines{"#Other", "#News", R1}));
    QCOMPARE(lines(1), (Lines{"#News", R1, "#Work"}));
  }

  void aMoveTakesTheLinesCollectedWhenItOpened() {
    auto cat = open({{"One", {"#News", R1, "#Work"}}, {"Two", {"#Two"}}});
    auto start = beginSubsectionTransfer(*cat, 1, TransferMode::Move);
    QPointer<CopySubsectionDialog> dialog = new CopySubsectionDialog(*cat, prompter, start);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Cut Subsection"));
    QCOMPARE(dialog->property("tag").toString(), QStringLiteral("1"));
    QSignalSpy transferred(dialog.data(), &CopySubsectionDialog::transferred);
    dialog->show();
    // A record added to another Subsection meanwhile does not change what moves.
    cat->section.change([](LineList& l) { l.push_back("http://late*01-01-2020 10:00:00**late"); });
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(transferred.count(), 1);
    QCOMPARE(transferred.at(0).at(0).toBool(), true);
    // Two gains exactly the two collected lines. Memory keeps the rest, including the late record,
    // and Vkl1.raz matches memory, so the move also saved Section One.
    QCOMPARE(lines(2), (Lines{"#Two", "#News", R1}));
    QCOMPARE(cat->section.lines(), (Lines{"#Work", "http://late*01-01-2020 10:00:00**late"}));
    QCOMPARE(lines(1), cat->section.lines());
    QVERIFY(prompter.messages.isEmpty());
  }

  // With one Section the list is empty, yet both OK and Cancel still close the dialog.
  void withOneSectionOkAndCancelWriteNothing() {
    auto cat = open({{"Alone", {"#A", R1, "#B"}}});
    for (bool ok : {true, false}) {
      QPointer<CopySubsectionDialog> dialog =
          new CopySubsectionDialog(*cat, prompter, beginSubsectionTransfer(*cat, 1, TransferMode::Copy));
      dialog->show();
      QCOMPARE(dialog->sectionList()->count(), 0);
      QTest::mouseClick(ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
      QTRY_VERIFY(dialog.isNull());
    }
    QCOMPARE(lines(1), (Lines{"#A", R1, "#B"}));
    // No Vkl2.raz appears, so OK with no target created no file.
    QVERIFY(!fs::exists(root / "Vkl2.raz"));
    QVERIFY(prompter.messages.isEmpty());
  }

 private:
  // Builds a data folder. Label.son holds a count line and then the captions; each Section's lines
  // go to Vkl<i>.raz, numbered from 1. For three Sections: " 3", "One", "Two", "Three" and Vkl1 to
  // Vkl3. It then reads the index and loads Section 1 as the current Section.
  std::unique_ptr<Catalogue> open(const std::vector<std::pair<std::string, Lines>>& sections) {
    Lines index{" " + std::to_string(sections.size())};
    for (std::size_t i = 0; i < sections.size(); ++i) {
      index.push_back(sections[i].first);
      writeLinesAtomic(root / ("Vkl" + std::to_string(i + 1) + ".raz"), sections[i].second);
    }
    writeLinesAtomic(root / "Label.son", index);
    auto cat = std::make_unique<Catalogue>(DataFolder(root));
    cat->readSectionIndex();
    cat->loadSection(1);
    cat->currentSection = 1;
    return cat;
  }
  // A file that cannot be read compares as {"<missing>"}, so it never equals the lines a test
  // expects.
  Lines lines(int n) const {
    return readLines(root / ("Vkl" + std::to_string(n) + ".raz")).value_or(Lines{"<missing>"});
  }

  std::unique_ptr<QTemporaryDir> dir;
  fs::path root;
  RecordingPrompter prompter;
};

QTEST_MAIN(CopySubsectionDialogTest)
#include "copy_subsection_dialog_test.moc"
