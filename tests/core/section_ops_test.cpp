// SPDX-License-Identifier: GPL-3.0-or-later
// Section operations on real files: new, rename, delete, moves, and the file errors of
// delete and move, after which every Section must still be found under its tab's number.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "core/editing/section_ops.h"
#include "core/storage/codepage.h"
#include "section_fixture.h"

namespace fs = std::filesystem;
using namespace mevro;

namespace {

// Four Sections on disk, plus a check that after any operation each tab's caption, its line in
// Label.son and its numbered file still describe the same Section.
class SectionOps : public mevro::testing::SectionFolder {
 protected:
  // Four Sections whose files tell them apart; B and D are protected.
  void openFour() {
    // A and C each hold a record and B and D do not, so every file's contents differ; the flags
    // 0,1,0,1 protect B and D.
    open({{"A", {"#a", "http://a*01-01-2020 10:00:00**a"}},
          {"B", {"#b"}},
          {"C", {"#c", "http://c*01-01-2020 10:00:00**c"}},
          {"D", {"#d"}}},
         {"0", "1", "0", "1"});
    // Keys the contents read at open by caption, so a later check can tell whether a file followed
    // its caption through renumbering; this only works because the four captions differ.
    for (int i = 1; i <= 4; ++i) original[cat->tabs.caption(i)] = lines(i);
  }
  // Tab i, line i + 1 of Label.son and file i describe the same Section.
  void expectInStep() {
    // Label.son holds one count line and then one caption line per tab, so its size must be the
    // caption count plus one.
    const Lines idx = index();
    ASSERT_EQ(idx.size(), cat->tabs.captions().size() + 1);
    // The count line is compared as a number, so a count written with a leading blank, such as "
    // 3", still matches 3.
    EXPECT_EQ(numericValue(idx[0]), static_cast<double>(cat->sectionCount()));
    EXPECT_EQ(cat->tabs.protectionFlags().size(), cat->tabs.captions().size());
    for (int i = 1; i <= cat->sectionCount(); ++i) {
      const auto& caption = cat->tabs.caption(i);
      EXPECT_EQ(idx[static_cast<std::size_t>(i)], caption);
      // Each file must hold what its caption held at open, plus any line the test added to
      // `original`, which proves files were renamed together with their captions.
      EXPECT_EQ(lines(i), original[caption]) << "tab " << i;
    }
    // After a change that spans several files, no file remains past the last number (for example
    // Vkl4.raz after deleting one of four), and the scratch file is gone.
    EXPECT_FALSE(fs::exists(file(cat->sectionCount() + 1)));
    EXPECT_FALSE(fs::exists(cat->folder().scratchSectionFile()));
  }

  std::map<std::string, Lines> original;
};

}  // namespace

TEST_F(SectionOps, DeletingTabTwoOfFourRenumbersFilesCaptionsAndFlagsAndDropsItsChanges) {
  openFour();
  // select saves the unchanged Section 1 and loads B, so the change below is made to the shown
  // Section 2.
  select(2);
  // This change is never saved: deleting B must drop it instead of writing it into the file that
  // is later renumbered to 2.
  cat->section.change([](LineList& l) { l.push_back("unsaved*x**y"); });
  // An empty refusal means the delete is allowed while more than one Section exists.
  EXPECT_EQ(deleteSectionRefusal(*cat), "");
  EXPECT_EQ(deleteSectionQuestion(*cat, 2).text, "Are you sure you want to Delete?\r\nB");

  // C and D move down to numbers 2 and 3, and their flags move with them, which turns 0,1,0,1 into
  // 0,0,1.
  const auto r = deleteSection(*cat, 2);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.messages, std::vector<std::string>{"Section removed!"});
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(cat->tabs.protectionFlags(), (std::vector<std::string>{"0", "0", "1"}));
  expectInStep();
  // After the shown Section is deleted, Section 1 is loaded fresh from disk, so it equals A's file
  // and carries no modified mark.
  EXPECT_EQ(cat->currentSection, 1);
  EXPECT_EQ(loaded(), original["A"]);
  EXPECT_FALSE(cat->section.modified());
}

// The shown Section 1 keeps an unsaved line through a delete of another tab; because expectInStep
// compares Vkl1.raz with `original`, the line is added there too, which requires the delete to
// save it.
TEST_F(SectionOps, DeletingTheLastTabRemovesOnlyItsFileAndKeepsAnotherLoadedSectionsChanges) {
  openFour();
  cat->section.change([](LineList& l) { l.push_back("kept*x**y"); });
  original["A"].push_back("kept*x**y");
  // Deleting the last tab needs no renumbering: only Vkl4.raz and the last index line go.
  const auto r = deleteSection(*cat, 4);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(cat->tabs.protectionFlags(), (std::vector<std::string>{"0", "1", "0"}));
  expectInStep();
}

// The delete or move itself completes and reports its usual messages, while the failed load of the
// Section shown afterwards comes back as a separate warning.
TEST_F(SectionOps, ADeleteOrMoveThatIsDoneReportsAnUnreadableSectionShownAfterwardsAsAWarning) {
  openFour();
  // Section 1, shown after a delete, is a folder where its file should be.
  fs::remove(file(1));
  // A directory in place of Vkl1.raz leaves the delete of tab 2 untouched but makes the reload of
  // Section 1 fail.
  fs::create_directory(file(1));
  const auto deleted = deleteSection(*cat, 2);
  EXPECT_TRUE(deleted.changed);
  EXPECT_EQ(deleted.messages, std::vector<std::string>{"Section removed!"});
  ASSERT_EQ(deleted.warnings.size(), 1u);
  // rfind with start position 0 returns 0 only when the warning begins with "Error read".
  EXPECT_EQ(deleted.warnings[0].rfind("Error read", 0), 0u) << deleted.warnings[0];
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(cat->currentSection, 1);
  // The failed load leaves the shown list empty, not holding B's old lines.
  EXPECT_TRUE(loaded().empty());

  // Moving a Section whose file is a link to nothing: the link is moved with it, and the
  // Section loaded under its new number fails to read in the same way. (A folder under a
  // Section's name is never renamed by a change of several files.)
  fs::remove(file(1));
  // The link points at a path that does not exist; the move renames the link itself, so afterwards
  // Vkl2.raz is the symlink.
  fs::create_symlink(temp / "nowhere", file(1));
  const auto moved = moveSection(*cat, 1, MoveDirection::Right);
  EXPECT_TRUE(moved.changed);
  EXPECT_TRUE(moved.messages.empty());
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"C", "A", "D"}));
  EXPECT_TRUE(fs::is_symlink(file(2)));
  // With D shown before the move back, the moved Section A ends up current at number 1, and
  // loading it through the dangling link gives the one warning.
  cat->currentSection = 3;
  const auto back = moveSection(*cat, 2, MoveDirection::Left);
  EXPECT_TRUE(back.changed);
  EXPECT_TRUE(back.messages.empty());
  ASSERT_EQ(back.warnings.size(), 1u);
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(cat->currentSection, 1);
}

// With a single Section the refusal text is both returned beforehand and reported by
// deleteSection, and Vkl1.raz keeps its bytes.
TEST_F(SectionOps, TheOnlySectionIsNeverDeleted) {
  open({{"Only", {"#x"}}});
  EXPECT_EQ(deleteSectionRefusal(*cat), "Non remove first section!");
  const auto r = deleteSection(*cat, 1);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.messages, std::vector<std::string>{"Non remove first section!"});
  EXPECT_EQ(lines(1), Lines{"#x"});
}

// The proposed name is "Section - " followed by the count plus one: with two Sections it is 3.
TEST_F(SectionOps, NewSectionCutsTheNameCreatesTempAndBecomesCurrentAfterSavingTheShownOne) {
  open({{"A", {"#a"}}, {"B", {"#b"}}});
  EXPECT_EQ(newSectionPrompt(*cat).proposed, "Section - 3");
  EXPECT_EQ(newSectionPrompt(*cat).title, "New section");
  // This unsaved line in A must be saved to Vkl1.raz before the new Section becomes current, as
  // the final check shows.
  cat->section.change([](LineList& l) { l.push_back("new*x**y"); });

  // An empty answer creates nothing.
  EXPECT_FALSE(newSection(*cat, "").changed);
  const std::string name35(35, 'n');
  // A 35-character name is cut to its first 30 characters.
  const auto r = newSection(*cat, name35);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(cat->tabs.caption(cat->tabs.count()), std::string(30, 'n'));
  // The new file holds a single header line, "#Temp".
  EXPECT_EQ(lines(3), Lines{"#Temp"});
  EXPECT_EQ(cat->tabs.protectionFlags(), (std::vector<std::string>{"0", "0", "0"}));
  // The index is rewritten with the count as a blank followed by the number, and with the cut
  // caption appended.
  EXPECT_EQ(index(), (Lines{" 3", "A", "B", std::string(30, 'n')}));
  EXPECT_EQ(cat->currentSection, 3);
  EXPECT_EQ(loaded(), Lines{"#Temp"});
  EXPECT_EQ(lines(1), (Lines{"#a", "new*x**y"}));
}

// The count lines here are one, zero, negative, non-numeric and empty; each leaves sectionCount at
// 1, so the new Section would be numbered 2.
TEST_F(SectionOps, NewSectionNeverOverwritesAFileThatIsAlreadyThere) {
  // An index whose count reads as 1 or less while Vkl2.raz holds records: the new Section
  // would take number 2.
  for (const char* count : {" 1", "0", "-5", "abc", ""}) {
    SCOPED_TRACE(std::string("count line \"") + count + "\"");
    // open leaves Vkl2.raz with B's records on disk; the index is then replaced so that it claims
    // a single Section.
    open({{"A", {"#a"}}, {"B", {"#b", "kept*x**y"}}});
    ASSERT_TRUE(writeLinesAtomic(root / "Label.son", {count, "A"}));
    ASSERT_TRUE(cat->readSectionIndex().ok);
    ASSERT_EQ(cat->sectionCount(), 1);
    const auto r = newSection(*cat, "New");
    EXPECT_FALSE(r.changed);
    ASSERT_EQ(r.messages.size(), 1u);
    // The refusal message contains the full path of the file that is in the way.
    EXPECT_NE(r.messages[0].find(file(2).string()), std::string::npos) << r.messages[0];
    EXPECT_EQ(lines(2), (Lines{"#b", "kept*x**y"}));
    // The index keeps even its odd count line, because nothing is written when the file is
    // refused.
    EXPECT_EQ(index(), (Lines{count, "A"}));
    EXPECT_EQ(cat->tabs.captions(), std::vector<std::string>{"A"});
  }
  // A folder standing under the name is refused the same way.
  open({{"A", {"#a"}}});
  // A directory under the next Section's file name is treated like an existing file.
  fs::remove(file(2));
  fs::create_directory(file(2));
  EXPECT_FALSE(newSection(*cat, "B").changed);
  EXPECT_EQ(index(), (Lines{" 1", "A"}));
}

// Fails every write that `fails` picks.
class FailingWrite : public FileAccess {
 public:
  // Predicate on the bytes of each write; when it returns true, the write is reported as failed.
  std::function<bool(std::string_view)> fails;
  bool write(const fs::path& path, std::string_view bytes, const WriteOptions& options) override {
    // The short-circuit skips the real write when `fails` is true, so the failed file is never
    // touched on disk.
    return !fails(bytes) && FileAccess::write(path, bytes, options);
  }
};

// newSection writes section.rin, then Vkl3.raz, then Label.son; each case fails one of these
// writes and expects everything to be undone, with the message naming the failed file.
TEST_F(SectionOps, AFailedNewSectionNamesTheFileThatCouldNotBeWritten) {
  open({{"A", {"#a"}}, {"B", {"#b"}}});
  // section.rin bytes from before any attempt, so each case can check that the flags file is
  // restored exactly.
  const auto flags = readFile(root / "section.rin");
  // Captured by reference by the first case's predicate and reset before each case, so only the
  // first write of that attempt fails.
  int writes = 0;
  struct Case {
    std::function<bool(std::string_view)> fails;
    fs::path failed;
  };
  // The second case matches the new file's exact bytes, which shows lines are written with CRLF
  // endings; the third matches the index by its count line " 3".
  const Case cases[] = {
      // The protection flags are the first file the change writes.
      {[&](std::string_view) { return writes++ == 0; }, root / "section.rin"},
      {[](std::string_view bytes) { return bytes == "#Temp\r\n"; }, file(3)},
      {[](std::string_view bytes) { return bytes.starts_with(" 3\r\n"); }, root / "Label.son"},
  };
  for (const Case& c : cases) {
    writes = 0;
    FailingWrite io;
    io.fails = c.fails;
    // The overload that takes a FileAccess sends all of its writes through `io`.
    const auto r = newSection(*cat, "C", io);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Error write " + c.failed.string()});
    EXPECT_EQ(cat->sectionCount(), 2);
    EXPECT_EQ(readFile(root / "section.rin"), flags);
    EXPECT_EQ(index(), (Lines{" 2", "A", "B"}));
    EXPECT_FALSE(fs::exists(file(3)));
  }
}

// The prompt proposes the current caption; an empty answer leaves it unchanged.
TEST_F(SectionOps, RenameCutsToThirtyCharactersAndIgnoresAnEmptyAnswer) {
  open({{"A", {"#a"}}, {"B", {"#b"}}});
  EXPECT_EQ(renameSectionPrompt(*cat, 2).proposed, "B");
  EXPECT_FALSE(renameSection(*cat, 2, "").changed);
  // Leading blanks are kept. The cut counts characters, and each character is one byte in the code
  // page, so decoding the stored caption gives exactly 30 characters.
  EXPECT_TRUE(renameSection(*cat, 2, " Мой раздел, длинное имя для теста ").ok());
  EXPECT_EQ(decode(cat->tabs.captions()[1]), " Мой раздел, длинное имя для т");
  EXPECT_EQ(index()[2], cat->tabs.captions()[1]);
  EXPECT_EQ(lines(2), Lines{"#b"});
  // A name with any character outside the code page is refused with one message, and the old
  // caption A stays.
  EXPECT_EQ(renameSection(*cat, 1, "€ ok ✓").messages.size(), 1u);  // ✓ has no Windows-1251 form
  EXPECT_EQ(cat->tabs.captions()[0], "A");
}

// C is shown and holds an unsaved line, so the move must save it first; expectInStep then finds
// that line in C's new file.
TEST_F(SectionOps, MovingTabThreeLeftSwapsFilesCaptionsAndFlagsAfterSavingAndKeepsItSelected) {
  openFour();
  select(3);
  cat->section.change([](LineList& l) { l.push_back("fresh*x**y"); });
  original["C"].push_back("fresh*x**y");
  // The first tab cannot move left and the last cannot move right; the refused move reports no
  // change.
  EXPECT_FALSE(canMoveSection(*cat, 1, MoveDirection::Left));
  EXPECT_FALSE(canMoveSection(*cat, 4, MoveDirection::Right));
  EXPECT_FALSE(moveSection(*cat, 4, MoveDirection::Right).changed);

  // C and B exchange files, captions and flags: 0,1,0,1 becomes 0,0,1,1.
  const auto r = moveSection(*cat, 3, MoveDirection::Left);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"A", "C", "B", "D"}));
  EXPECT_EQ(cat->tabs.protectionFlags(), (std::vector<std::string>{"0", "0", "1", "1"}));
  expectInStep();
  // The moved Section stays shown under its new number 2, reloaded from disk, so it is not marked
  // modified.
  EXPECT_EQ(cat->currentSection, 2);
  EXPECT_EQ(loaded(), original["C"]);
  EXPECT_FALSE(cat->section.modified());

  // Moving it back restores the order, and the current number follows it to 3.
  EXPECT_TRUE(moveSection(*cat, 2, MoveDirection::Right).ok());
  EXPECT_EQ(cat->tabs.captions(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(cat->currentSection, 3);
  expectInStep();
}
