// SPDX-License-Identifier: GPL-3.0-or-later
// Subsection operations on real files: new, rename and delete in the loaded Section, and
// copy or move into another Section's file.
#include <gtest/gtest.h>

#include "core/editing/subsection_ops.h"
#include "section_fixture.h"

namespace fs = std::filesystem;
using namespace mevro;

namespace {

// Runs the subsection operations on real Section files made by the SectionFolder fixture. It
// covers the prompts and results of new, rename and delete in the loaded Section, and the two-step
// copy or move into another Section's file. Each test compares the loaded lines with the file on
// disk, lines(n), and checks that the Section is not left modified, because these operations save
// at once. R1 to R3 are whole star-separated record lines that travel with their headers.
const std::string R1 = "http://one*01-01-2020 10:00:00**one";
const std::string R2 = "http://two*01-02-2020 10:00:00*p.jpg*two";
const std::string R3 = "http://three*01-03-2020 10:00:00**three";

class SubsectionOps : public mevro::testing::SectionFolder {
 protected:
  // Section 1: News twice (with records), Work, Misc; Section 2: a header " News " among
  // others, its file without a final line break; Section 3: one Subsection.
  void openThree() {
    open({{"One", {"#News", R1, "#Work", R2, "#News", R3, "#Misc"}}, {"Two", {}}, {"Three", {"#Only"}}});
    // Section 2's file is rewritten with exact bytes: an indented upper-case header with trailing
    // blanks, and R1 with no closing CRLF.
    ASSERT_TRUE(writeFileAtomic(file(2), "#Other\r\n #NEWS  \r\n" + R1));
  }
};

}  // namespace

TEST_F(SubsectionOps, NewProposesTheNextNumberRefusesAnExactDuplicateAndSavesAtOnce) {
  openThree();
  const auto prompt = newSubsectionPrompt(*cat);
  EXPECT_EQ(prompt.title, "Add new subsection");
  // The loaded Section has four headers, News twice among them, and the proposal is "Subsection -
  // 5".
  EXPECT_EQ(prompt.proposed, "Subsection - 5");

  // An exact duplicate is refused with a message and a blank answer is ignored; neither touches
  // the Section.
  EXPECT_EQ(newSubsection(*cat, "News").messages, std::vector<std::string>{"No unique name!"});
  EXPECT_FALSE(newSubsection(*cat, "   ").changed);
  EXPECT_FALSE(cat->section.modified());

  for (const char* name : {"news", "News "}) {  // the test in the loaded Section is exact
    const auto r = newSubsection(*cat, name);
    EXPECT_TRUE(r.changed && r.ok()) << name;
    // Each accepted name is appended as a header after the last loaded line.
    EXPECT_EQ(loaded().back(), std::string("#") + name);
  }
  EXPECT_FALSE(cat->section.modified());
  // The file already equals the loaded lines, so no separate save was needed.
  EXPECT_EQ(lines(1), loaded());
}

TEST_F(SubsectionOps, RenameChangesEveryHeaderOfTheNameAndIgnoresEmptyOrSameAnswers) {
  openThree();
  // Subsections are numbered from 1 in header order, so 3 is the second News header and its
  // current name is proposed.
  EXPECT_EQ(renameSubsectionPrompt(*cat, 3).proposed, "News");
  EXPECT_FALSE(renameSubsection(*cat, 1, "").changed);
  // The same name or an empty one means no change; a name another header already uses is refused.
  EXPECT_FALSE(renameSubsection(*cat, 1, "News").changed);
  EXPECT_FALSE(cat->section.modified());
  EXPECT_EQ(renameSubsection(*cat, 1, "Work").messages, std::vector<std::string>{"No unique name!"});

  // Both News headers take the new name; file and loaded lines hold it as code-page bytes, not
  // UTF-8.
  EXPECT_TRUE(renameSubsection(*cat, 3, "Новости").ok());
  const Lines expected = {"#\xcd\xee\xe2\xee\xf1\xf2\xe8", R1, "#Work", R2,
                          "#\xcd\xee\xe2\xee\xf1\xf2\xe8", R3, "#Misc"};
  EXPECT_EQ(loaded(), expected);
  EXPECT_EQ(lines(1), expected);
}

TEST_F(SubsectionOps, DeleteRemovesEverySubsectionOfTheNameButNeverTheLastOne) {
  openThree();
  // An empty refusal means the delete may go ahead.
  EXPECT_EQ(deleteSubsectionQuestion(*cat, 1).text, "Are you sure you want to Delete?\r\nNews");
  EXPECT_EQ(deleteSubsectionRefusal(*cat, 1), "");
  // Deleting number 3 removes both News subsections with their records, leaving Work and Misc.
  EXPECT_TRUE(deleteSubsection(*cat, 3).ok());
  EXPECT_EQ(loaded(), (Lines{"#Work", R2, "#Misc"}));
  EXPECT_EQ(lines(1), loaded());

  // A Section keeps at least one Subsection: one header, or every header of that name.
  select(3);
  // Section 3 has a single header, so deleting it is refused.
  EXPECT_EQ(deleteSubsection(*cat, 1).messages, std::vector<std::string>{"No delete single subsection!"});
  // Two headers of one name count as one subsection, so deleting either is refused, and so is
  // moving one, since a move ends by removing it.
  cat->section.change([](LineList& l) { l = {"#Same", R1, "#Same"}; });
  EXPECT_EQ(deleteSubsectionRefusal(*cat, 2), "No delete single subsection!");
  EXPECT_EQ(beginSubsectionTransfer(*cat, 1, TransferMode::Move).refusal.messages,
            std::vector<std::string>{"No cut single subsection!"});
}

TEST_F(SubsectionOps, ChangesAreRefusedWhileTheSectionIsLocked) {
  openThree();
  // While locked, every change is refused and the file stays exactly as opened.
  cat->section.setLocked(true);
  EXPECT_FALSE(newSubsection(*cat, "New").changed);
  EXPECT_FALSE(renameSubsection(*cat, 1, "New").changed);
  EXPECT_FALSE(deleteSubsection(*cat, 1).changed);
  EXPECT_FALSE(beginSubsectionTransfer(*cat, 1, TransferMode::Copy).refusal.ok());
  EXPECT_EQ(lines(1), (Lines{"#News", R1, "#Work", R2, "#News", R3, "#Misc"}));
}

TEST_F(SubsectionOps, CopyIsRefusedWhereTheTargetHoldsTheNameIgnoringCaseAndBlanks) {
  openThree();
  const auto start = beginSubsectionTransfer(*cat, 3, TransferMode::Copy);
  EXPECT_EQ(start.caption, "Copy Subsection");
  // Targets are the other Sections, labelled by number and caption; the loaded Section 1 is not
  // offered.
  ASSERT_EQ(start.targets.size(), 2u);
  EXPECT_EQ(start.targets[0].label, "2. Two");
  EXPECT_EQ(start.targets[1].number, 3);
  // The transfer carries every subsection of the name with its records, in file order, each under
  // its own header.
  EXPECT_EQ(start.transfer.lines, (Lines{"#News", R1, "#News", R3}));

  const auto before = lines(2);
  auto out = completeSubsectionTransfer(*cat, start.transfer, 2);
  EXPECT_FALSE(out.closeDialog);
  // Target 2 holds " #NEWS  ", which matches News once case and blanks are ignored, so the copy is
  // refused, the dialog stays open and the file is untouched.
  EXPECT_EQ(out.result.messages, std::vector<std::string>{"Не уникальное имя: News"});
  EXPECT_EQ(lines(2), before);

  out = completeSubsectionTransfer(*cat, start.transfer, 3);
  EXPECT_TRUE(out.closeDialog && out.result.ok());
  // The copied lines go after Section 3's own.
  EXPECT_EQ(lines(3), (Lines{"#Only", "#News", R1, "#News", R3}));
  EXPECT_EQ(lines(1), loaded());  // the source keeps it
  EXPECT_EQ(loaded().size(), 7u);
}

TEST_F(SubsectionOps, MoveAppendsToTheTargetAndThenRemovesItFromTheLoadedSection) {
  openThree();
  auto start = beginSubsectionTransfer(*cat, 2, TransferMode::Move);
  EXPECT_EQ(start.caption, "Cut Subsection");
  auto out = completeSubsectionTransfer(*cat, start.transfer, 2);
  EXPECT_TRUE(out.closeDialog && out.result.ok());
  EXPECT_EQ(lines(2), (Lines{"#Other", " #NEWS  ", R1, "#Work", R2}));  // on a line of its own
  EXPECT_EQ(loaded(), (Lines{"#News", R1, "#News", R3, "#Misc"}));
  EXPECT_EQ(lines(1), loaded());
  // The removal from the source is saved at once as well.
  EXPECT_FALSE(cat->section.modified());

  // A target that cannot be read: nothing written, the Subsection stays.
  start = beginSubsectionTransfer(*cat, 3, TransferMode::Move);
  // A directory in place of Section 3's file makes reading it fail, so the move stops before
  // writing anything.
  fs::remove(file(3));
  fs::create_directory(file(3));
  out = completeSubsectionTransfer(*cat, start.transfer, 3);
  EXPECT_EQ(out.result.messages, std::vector<std::string>{"Error read " + file(3).string()});
  EXPECT_EQ(loaded().back(), "#Misc");
}

TEST_F(SubsectionOps, TransferWritesNothingWithoutAnotherSectionOrAfterTheLoadedSectionChanged) {
  open({{"Alone", {"#A", R1, "#B"}}});
  auto start = beginSubsectionTransfer(*cat, 1, TransferMode::Move);
  EXPECT_TRUE(start.targets.empty());
  // With no targets, completing with number 0 changes nothing.
  auto out = completeSubsectionTransfer(*cat, start.transfer, 0);
  EXPECT_FALSE(out.result.changed);
  EXPECT_EQ(loaded(), (Lines{"#A", R1, "#B"}));

  openThree();
  start = beginSubsectionTransfer(*cat, 1, TransferMode::Move);
  select(3);  // another tab chosen while the dialog was open
  // The transfer began on Section 1; with Section 3 loaded it is dropped, so target 2 keeps its
  // three lines and Section 1's file its seven.
  out = completeSubsectionTransfer(*cat, start.transfer, 2);
  EXPECT_FALSE(out.result.changed);
  EXPECT_EQ(lines(2).size(), 3u);
  EXPECT_EQ(lines(1).size(), 7u);
}
