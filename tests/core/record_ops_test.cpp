// SPDX-License-Identifier: GPL-3.0-or-later
// Record rules of the catalogue views: listing, removal, moves and the record dialog's OK.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/editing/catalogue_view.h"
#include "core/editing/record_dialog_ops.h"
#include "core/editing/record_ops.h"
#include "core/storage/catalogue.h"
#include "core/storage/safe_write.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace mevro;

namespace {

class RecordOps : public ::testing::Test {
 protected:
  // Builds the catalogue over a fresh temporary root. The image folder must already exist, because
  // the picture tests write files into it, list it and delete it.
  void SetUp() override {
    root = temp.path();
    fs::create_directories(root / "image");
    catalogue = std::make_unique<Catalogue>(DataFolder(root));
    catalogue->tabs.setCaptions({"One", "Two"});
  }
  test::TempDir temp{"mevro-recordops"};

  // Loads the lines as if read from disk, then clears the modified flag. Each test therefore
  // starts unmodified, and a later modified() check reflects only the operation under test.
  void setLines(Lines lines) {
    catalogue->section.replaceFromDisk(std::move(lines));
    catalogue->section.clearModified();
  }
  const LineList& lines() const { return catalogue->section.lines(); }
  // Writes another section's file on disk, away from the loaded section. A failed ASSERT_TRUE here
  // returns only from this helper, so the calling test keeps running.
  void writeSection(int n, const Lines& l) { ASSERT_TRUE(writeLinesAtomic(catalogue->folder().sectionFile(n), l)); }
  // Dereferences the result of readLines without checking it, so call it only for a section file
  // the test has already written.
  Lines readSection(int n) { return *readLines(catalogue->folder().sectionFile(n)); }

  fs::path root;
  std::unique_ptr<Catalogue> catalogue;
};

// A record is an address, a date, a picture and a description, joined by '*'. C shows that a
// description may itself hold '*', which the listing test expects to come back whole.
const std::string A = "http://a*01-01-2020 10:00:00*a.jpg*Alpha";
const std::string B = "http://b*01-02-2020 10:00:00**Beta";
const std::string C = "http://c*01-03-2020 10:00:00**Gamma*with star";

}  // namespace

TEST_F(RecordOps, ListsSubsectionsAndRowsOfEverySameNamedHeaderStoppingAtABrokenLine) {
  // "orphan*d**x" comes before any header, so it belongs to no subsection. "no stars" cannot be
  // split into a record.
  const Lines l = {"orphan*d**x", "#News", A, "#Work", B, "#News", C, "#Broken", A, "no stars", B};
  EXPECT_EQ(subsectionNames(l), (std::vector<std::string>{"News", "Work", "News", "Broken"}));
  EXPECT_EQ(headerIndexAt(l, 2), 5u);
  EXPECT_EQ(headerIndexAt(l, 4), std::string::npos);

  const auto news = subsectionRows(l, "News");
  ASSERT_EQ(news.rows.size(), 2u);
  EXPECT_TRUE(news.complete);
  EXPECT_EQ(news.rows[0].record.address, "http://a");
  EXPECT_EQ(news.rows[1].record.description, "Gamma*with star");
  EXPECT_EQ(news.rows[1].line, 6u);

  // Broken lists A, then stops at "no stars" and reports itself incomplete, so B after the broken
  // line is never listed.
  const auto broken = subsectionRows(l, "Broken");
  EXPECT_FALSE(broken.complete);
  ASSERT_EQ(broken.rows.size(), 1u);
  EXPECT_TRUE(subsectionRows(l, "news").rows.empty()) << "names compare exactly";

  EXPECT_EQ(subsectionPanelText(3, 7), "3 / 7");
  EXPECT_EQ(recordPanelText(0, 12), "0 : 12");
}

// The indices {2, 0} are taken in row order. rows reports them one-based as {1, 3}, and urlText
// ends each address with CRLF.
TEST_F(RecordOps, CollectSelectionFollowsRowOrder) {
  const std::vector<UrlRecord> rows = {*splitRecord(A), *splitRecord(B), *splitRecord(C)};
  const auto s = collectSelection(rows, {2, 0});
  EXPECT_EQ(s.rows, (std::vector<int>{1, 3}));
  EXPECT_EQ(s.lines, (std::vector<std::string>{A, C}));
  EXPECT_EQ(s.urlText, "http://a\r\nhttp://c\r\n");
}

// Only lines below a "#News" header are searched, so the A under "#Other" survives every call.
TEST_F(RecordOps, GroupDelRemovesTheFirstEqualLineUnderTheSubsectionOncePerRow) {
  setLines({"#Other", A, "#News", B, A, A, C});
  // One listed A removes only the first equal line under "#News"; the second A stays.
  ASSERT_TRUE(groupDel(*catalogue, "News", {A}, false));
  EXPECT_EQ(lines(), (Lines{"#Other", A, "#News", B, A, C}));
  EXPECT_TRUE(catalogue->section.modified());

  // The order of the list does not matter: A, C and B are all removed. The header stays even when
  // its subsection is left empty.
  ASSERT_TRUE(groupDel(*catalogue, "News", {A, C, B}, false));
  EXPECT_EQ(lines(), (Lines{"#Other", A, "#News"}));

  // Listing A twice removes two equal lines, one per entry.
  setLines({"#News", A, A});
  ASSERT_TRUE(groupDel(*catalogue, "News", {A, A}, false));
  EXPECT_EQ(lines(), (Lines{"#News"}));
}

// With the last argument true, each removed record's picture is also deleted. A picture path that
// climbs out of the image folder with ".." is left on disk, while its line is still removed.
TEST_F(RecordOps, GroupDelDeletesPicturesOnlyInsideTheImageFolder) {
  std::ofstream(root / "image" / "a.jpg") << "x";
  std::ofstream(root / "outside.jpg") << "x";
  const std::string escaping = "http://e*01-01-2020 10:00:00*../outside.jpg*e";
  setLines({"#News", A, escaping});
  ASSERT_TRUE(groupDel(*catalogue, "News", {A, escaping}, true));
  EXPECT_FALSE(fs::exists(root / "image" / "a.jpg"));
  EXPECT_TRUE(fs::exists(root / "outside.jpg"));
  EXPECT_EQ(lines(), (Lines{"#News"}));

  // With false, as used for moves, the line goes but the picture file stays.
  std::ofstream(root / "image" / "a.jpg") << "x";
  setLines({"#News", A});
  ASSERT_TRUE(groupDel(*catalogue, "News", {A}, false));
  EXPECT_TRUE(fs::exists(root / "image" / "a.jpg")) << "a move keeps the picture";
}

// On a locked section each operation reports failure (false, -1 or a failed outcome), and neither
// the lines nor the modified flag change.
TEST_F(RecordOps, ALockedSectionRefusesEveryChange) {
  setLines({"#News", A, "#Work", B});
  catalogue->section.setLocked(true);
  EXPECT_FALSE(groupDel(*catalogue, "News", {A}, false));
  EXPECT_FALSE(moveRecordsToSubsection(*catalogue, "News", "Work", {A}));
  EXPECT_EQ(moveSubsection(*catalogue, 0, 1), -1);
  // Field order used throughout: mode, target section, target subsection, address, description,
  // picture, source lines, source subsection, the line being edited, the section the dialog was
  // opened on, and the date.
  RecordRequest add{RecordMode::Add, 1, "News", "http://x", "x", "", {}, "", "", 0, ""};
  EXPECT_FALSE(applyRecordDialog(*catalogue, add).outcome);
  EXPECT_EQ(lines(), (Lines{"#News", A, "#Work", B}));
  EXPECT_FALSE(catalogue->section.modified());
}

// Each moved record is inserted at the top of the target in turn, so {A, C} ends as C, A above the
// existing row, and both leave "#News".
TEST_F(RecordOps, DroppedRecordsGoToTheTopOfTheTargetInReverseOrder) {
  setLines({"#News", A, B, C, "#Work", "http://w*d**w"});
  ASSERT_TRUE(moveRecordsToSubsection(*catalogue, "News", "Work", {A, C}));
  EXPECT_EQ(lines(), (Lines{"#News", B, "#Work", C, A, "http://w*d**w"}));

  // On the own Subsection the records move to its top.
  setLines({"#News", A, B, C});
  ASSERT_TRUE(moveRecordsToSubsection(*catalogue, "News", "News", {B, C}));
  EXPECT_EQ(lines(), (Lines{"#News", C, B, A}));
  EXPECT_TRUE(catalogue->section.modified());
}

// moveSubsection moves a header together with its rows. It returns the moved subsection's new
// index, or -1 when nothing moves.
TEST_F(RecordOps, SubsectionDragKeepsTheListInHeaderOrderBothWays) {
  const Lines start = {"#S0", A, "#S1", B, "#S2", C, "#S3"};
  setLines(start);
  // Upwards: S2 takes S0's place.
  EXPECT_EQ(moveSubsection(*catalogue, 2, 0), 0);
  EXPECT_EQ(lines(), (Lines{"#S2", C, "#S0", A, "#S1", B, "#S3"}));
  EXPECT_EQ(subsectionNames(lines())[0], "S2");

  setLines(start);
  // Downwards: S0 goes right before S3's header, position 2 in the new order.
  const int pos = moveSubsection(*catalogue, 0, 3);
  EXPECT_EQ(lines(), (Lines{"#S1", B, "#S2", C, "#S0", A, "#S3"}));
  EXPECT_EQ(subsectionNames(lines())[static_cast<std::size_t>(pos)], "S0");

  setLines(start);
  // Moving a subsection onto itself returns -1 and leaves the section unmodified.
  EXPECT_EQ(moveSubsection(*catalogue, 1, 1), -1);
  EXPECT_FALSE(catalogue->section.modified());
}

TEST_F(RecordOps, RecordDraggedOntoAnotherEndsNextToIt) {
  setLines({"#N", A, B, C});
  ASSERT_TRUE(moveRecordWithin(*catalogue, 1, A, 3, C));
  EXPECT_EQ(lines(), (Lines{"#N", B, C, A}));
  ASSERT_TRUE(moveRecordWithin(*catalogue, 3, A, 1, B));
  EXPECT_EQ(lines(), (Lines{"#N", A, B, C}));
  EXPECT_FALSE(moveRecordWithin(*catalogue, 1, B, 2, B)) << "stale row is refused";
}

// The new record goes directly under the target header, before A. CR and LF each become a space,
// so "\r\n" leaves two spaces between x and y.
TEST_F(RecordOps, AddPutsTheRecordFirstInTheLoadedSectionWithCleanedTexts) {
  setLines({"#Old", "#News", A});
  catalogue->currentSection = 1;
  RecordRequest r{RecordMode::Add, 1, "News", "http://x\r\ny", "two\nlines", "", {}, "", "", 0, "05-06-2021 07:08:09"};
  const auto result = applyRecordDialog(*catalogue, r);
  ASSERT_TRUE(result.outcome) << result.outcome.message;
  EXPECT_EQ(lines(), (Lines{"#Old", "#News", "http://x  y*05-06-2021 07:08:09**two lines", A}));
  EXPECT_TRUE(result.sectionChanged);
}

// A '*' in the address would add a field, so the request is refused with a message that names '*'.
// The description "日本" is refused as well, and nothing changes.
TEST_F(RecordOps, TypedTextsThatWouldCorruptTheLineAreRefused) {
  setLines({"#News"});
  RecordRequest r{RecordMode::Add, 1, "News", "http://a*b", "", "", {}, "", "", 0, ""};
  auto result = applyRecordDialog(*catalogue, r);
  EXPECT_FALSE(result.outcome);
  EXPECT_NE(result.outcome.message.find('*'), std::string::npos);
  r.address = "http://ok";
  r.description = "日本";
  EXPECT_FALSE(applyRecordDialog(*catalogue, r).outcome);
  EXPECT_EQ(lines(), (Lines{"#News"}));
  EXPECT_FALSE(catalogue->section.modified());
}

// The request carries no date, and the copied lines keep theirs. Inserting each at the top in turn
// turns A, B, C into C, B, A, and the source rows stay.
TEST_F(RecordOps, CopyOfSeveralRowsLandsReversedWithTheirOwnDates) {
  setLines({"#Src", A, B, C, "#Dst", "http://old*d**o"});
  RecordRequest r{RecordMode::Copy, 1, "Dst", "", "", "", {A, B, C}, "Src", "", 0, ""};
  ASSERT_TRUE(applyRecordDialog(*catalogue, r).outcome);
  EXPECT_EQ(lines(), (Lines{"#Src", A, B, C, "#Dst", C, B, A, "http://old*d**o"}));

  // Into another Section's file, whose blank lines stay.
  writeSection(2, {"#Dst", "", "http://z*d**z"});
  r.targetSection = 2;
  {
    const auto res = applyRecordDialog(*catalogue, r);
    ASSERT_TRUE(res.outcome) << res.outcome.message;
  }
  EXPECT_EQ(readSection(2), (Lines{"#Dst", C, B, A, "", "http://z*d**z"}));
}

// Only the first A under a "#News" header is replaced; the A under the second "#News" is
// untouched. The date comes from the request, and result.record composes back to the stored line.
TEST_F(RecordOps, EditReplacesInPlaceWithAFreshDateOnlyOnce) {
  setLines({"#News", B, A, "#News", A});
  RecordRequest r{RecordMode::Edit, 1, "News", "http://new", "New", "a.jpg", {}, "", A, 0, "12-31-2022 23:59:59"};
  const auto result = applyRecordDialog(*catalogue, r);
  ASSERT_TRUE(result.outcome);
  const std::string edited = "http://new*12-31-2022 23:59:59*a.jpg*New";
  EXPECT_EQ(lines(), (Lines{"#News", B, edited, "#News", A}));
  ASSERT_TRUE(result.record);
  EXPECT_EQ(composeRecord(*result.record), edited);
}

// A one-row cut writes the dialog's fields with the request date into section 2's file, then
// removes the source row from the loaded section.
TEST_F(RecordOps, CutOfOneRowToAnotherSectionWritesAFreshDateAndRemovesTheSource) {
  setLines({"#News", A, B});
  writeSection(2, {"#Far"});
  const auto row = *splitRecord(A);
  RecordRequest r{RecordMode::Cut, 2,  "Far", row.address,          row.description, row.picture, {A},
                  "News",          "", 0,     "02-02-2022 02:02:02"};
  ASSERT_TRUE(applyRecordDialog(*catalogue, r).outcome);
  EXPECT_EQ(readSection(2), (Lines{"#Far", "http://a*02-02-2022 02:02:02*a.jpg*Alpha"}));
  EXPECT_EQ(lines(), (Lines{"#News", B}));
  EXPECT_TRUE(catalogue->section.modified());
}

// Each case must fail, leaving the loaded lines, the modified flag and section 2's file as they
// were. The expected texts are matched as substrings of the message.
TEST_F(RecordOps, CutChangesNothingWhenTheTargetCannotTakeTheRecords) {
  const Lines start = {"#News", A, B};
  struct Case {
    const char* what;
    int section;
    std::string subsection;
    std::string expected;
  };
  writeSection(2, {"#Far"});
  const std::vector<Case> cases = {
      {"missing header elsewhere", 2, "Gone", "Vkl2.raz"},
      {"missing header here", 1, "Gone", "Vkl1.raz"},
      {"missing file", 3, "Far", "Error read "},
  };
  for (const auto& c : cases) {
    setLines(start);
    RecordRequest r{RecordMode::Cut, c.section, c.subsection, "", "", "", {A, B}, "News", "", 0, ""};
    const auto result = applyRecordDialog(*catalogue, r);
    EXPECT_FALSE(result.outcome) << c.what;
    EXPECT_NE(result.outcome.message.find(c.expected), std::string::npos) << c.what << ": " << result.outcome.message;
    EXPECT_EQ(lines(), start) << c.what;
    EXPECT_FALSE(catalogue->section.modified()) << c.what;
  }
  EXPECT_EQ(readSection(2), (Lines{"#Far"}));

  // The target's file cannot be written (the size limit fails writes like a full disk).
  {
    // A file size limit of 8 bytes makes the target write fail. SIGXFSZ is ignored so the write
    // returns an error instead of ending the process. Both the limit and the handler are restored
    // before any assertion.
    setLines(start);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    RecordRequest r{RecordMode::Cut, 2, "Far", "", "", "", {A, B}, "News", "", 0, ""};
    const auto result = applyRecordDialog(*catalogue, r);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The message is "Error write " followed by the target file's path.
    EXPECT_EQ(result.outcome.message, "Error write " + catalogue->folder().sectionFile(2).string());
    EXPECT_EQ(lines(), start);
    EXPECT_FALSE(catalogue->section.modified());
  }
  EXPECT_EQ(readSection(2), (Lines{"#Far"}));

  // The dialog was opened on another Section than the one now loaded.
  setLines(start);
  // The tenth field, 3, names a section other than the loaded one, so the cut is refused and
  // section 2's file stays as written.
  RecordRequest stale{RecordMode::Cut, 2, "Far", "", "", "", {A, B}, "News", "", 3, ""};
  EXPECT_FALSE(applyRecordDialog(*catalogue, stale).outcome);
  EXPECT_EQ(lines(), start);
  EXPECT_EQ(readSection(2), (Lines{"#Far"}));
}

// Uniqueness here ignores case, unlike subsectionRows. "Later " is stored with its trailing space,
// and section 9, which has no file, fails.
TEST_F(RecordOps, NewSubsectionInAnotherSectionRefusesANameThatDiffersOnlyInCase) {
  writeSection(2, {"#News", A});
  const auto refused = addSubsectionToSectionFile(*catalogue, 2, "news");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message, "No unique name!");
  ASSERT_TRUE(addSubsectionToSectionFile(*catalogue, 2, "Later "));
  EXPECT_EQ(readSection(2), (Lines{"#News", A, "#Later "}));
  EXPECT_EQ(*subsectionNamesOnDisk(*catalogue, 2), (std::vector<std::string>{"News", "Later "}));
  EXPECT_FALSE(addSubsectionToSectionFile(*catalogue, 9, "x"));
}

// In this test, A names the address-field enum, shadowing the record constant A.
TEST_F(RecordOps, DialogFieldsFollowModeAndSelectionSize) {
  using A = RecordDialogFields::Address;
  const auto add = recordDialogFields(RecordMode::Add, 5);
  EXPECT_EQ(add.address, A::Scheme);
  EXPECT_TRUE(add.schemeOptionsVisible && add.choosePictureEnabled && add.newSubsectionEnabled);
  const auto edit = recordDialogFields(RecordMode::Edit, 1);
  EXPECT_FALSE(edit.targetEnabled || edit.newSubsectionEnabled || edit.schemeOptionsVisible);
  EXPECT_TRUE(edit.singleSubsection && edit.addressEnabled && edit.choosePictureEnabled);
  const auto copyOne = recordDialogFields(RecordMode::Copy, 1);
  EXPECT_TRUE(copyOne.addressEnabled && copyOne.descriptionEnabled && copyOne.choosePictureEnabled);
  const auto cutOne = recordDialogFields(RecordMode::Cut, 1);
  EXPECT_EQ(cutOne.address, A::Row);
  EXPECT_FALSE(cutOne.addressEnabled || cutOne.descriptionEnabled || cutOne.choosePictureEnabled);
  // With two or more rows, Copy and Cut show the selected count instead of an address, take each
  // picture from its own row, and lock the address and picture fields.
  for (auto mode : {RecordMode::Copy, RecordMode::Cut}) {
    const auto several = recordDialogFields(mode, 2);
    EXPECT_EQ(several.address, A::SelectedCount);
    EXPECT_FALSE(several.descriptionFromRow || several.addressEnabled || several.pictureEnabled);
    EXPECT_TRUE(several.pictureFromRow && several.targetEnabled && several.newSubsectionEnabled);
  }
  EXPECT_EQ(selectedLinksText(3), "Выбранных ссылок: 3");
  EXPECT_EQ(recordDialogCaption(*catalogue, RecordMode::Cut), "Cut Url");
}

// Matching ignores the case of the extension: notes.txt is left out and z.BMP counts as bmp. Once
// the image folder is removed, the result is empty.
TEST_F(RecordOps, PictureChoicesListBmpThenJpgThenGif) {
  for (const char* name : {"b.gif", "z.BMP", "a.jpg", "a.bmp", "notes.txt"})
    std::ofstream(root / "image" / name) << "x";
  EXPECT_EQ(*pictureChoices(catalogue->folder()), (std::vector<std::string>{"a.bmp", "z.BMP", "a.jpg", "b.gif"}));
  fs::remove_all(root / "image");
  EXPECT_FALSE(pictureChoices(catalogue->folder()));
}
