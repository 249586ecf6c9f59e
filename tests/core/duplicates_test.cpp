// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/duplicates.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/exchange/find.h"
#include "core/storage/journal.h"
#include "section_fixture.h"

namespace mevro {
namespace {

using testing::SectionFolder;

TEST(DuplicateScan, TheUpperRowOfAnAddressSurvivesInEveryHeaderOfTheSubsection) {
  const LineList lines = {"#A",
                          "x*1*p1*first",
                          "y*1**d",
                          "x*2*p2*second",
                          "X*3**case differs",
                          "#B",
                          "x*1**other Subsection",
                          "#A",
                          "x*4**same list, later header",
                          "no stars",
                          "no stars",
                          "y*9**d"};
  const DuplicateScan scan = scanDuplicates(lines, "A");
  EXPECT_EQ(scan.removed, (std::vector<std::size_t>{3, 8, 11}));
  // Lines that cannot be split are rows of no address: they are never removed.
  EXPECT_TRUE(scanDuplicates({"#A", "a*1**d"}, "A").removed.empty());
  EXPECT_TRUE(scanDuplicates({}, "A").removed.empty());
}

TEST(DuplicateScan, APictureIsFreedOnlyWhenNoRecordLeftInTheSectionNamesIt) {
  const LineList lines = {
      "#A", "x*1*shared.jpg*", "x*2*shared.jpg*", "x*3*own.jpg*", "x*4*own.jpg*", "x*5*other.jpg*", "x*6*../up.jpg*",
      "#B", "z*1*other.jpg*"};
  const DuplicateScan scan = scanDuplicates(lines, "A");
  EXPECT_EQ(scan.removed.size(), 5u);
  // shared.jpg: the surviving row shows it; other.jpg: Subsection B names it; a name that
  // is a path is never a picture of the folder.
  EXPECT_EQ(scan.pictures, (std::vector<std::string>{"own.jpg"}));
}

class RemoveDuplicates : public SectionFolder {};

TEST_F(RemoveDuplicates, RemovesInMemoryAndDeletesFreedPicturesWithTheSave) {
  open({{"One", {"#A", "u*1*keep.jpg*d", "u*2*keep.jpg*d", "u*3*gone.jpg*d", "v*1**d"}}});
  std::filesystem::create_directories(root / "image");
  temp.write("image/keep.jpg", "k");
  temp.write("image/gone.jpg", "g");

  EXPECT_EQ(removeDuplicates(*cat, "A"), 2);
  EXPECT_EQ(loaded(), (Lines{"#A", "u*1*keep.jpg*d", "v*1**d"}));
  EXPECT_TRUE(cat->section.modified());
  // Until the Section is written, its file still names the picture, so the picture stays.
  EXPECT_TRUE(std::filesystem::exists(root / "image/gone.jpg"));

  ASSERT_TRUE(cat->saveSection(1).ok);
  EXPECT_EQ(lines(1), (Lines{"#A", "u*1*keep.jpg*d", "v*1**d"}));
  EXPECT_FALSE(std::filesystem::exists(root / "image/gone.jpg"));
  EXPECT_TRUE(std::filesystem::exists(root / "image/keep.jpg"));
  EXPECT_FALSE(std::filesystem::exists(root / std::string(kJournalFileName)));
  EXPECT_TRUE(leftoverTemporaries(DataFolder(root)).empty());
}

TEST_F(RemoveDuplicates, AnEmptyListIsMarkedModifiedAndALockedOneIsRefused) {
  open({{"One", {"#A", "#B", "u*1**d"}}});
  EXPECT_EQ(removeDuplicates(*cat, "A"), 0);
  EXPECT_TRUE(cat->section.modified());

  cat->section.clearModified();
  cat->section.setLocked(true);
  EXPECT_EQ(removeDuplicates(*cat, "A"), -1);
  EXPECT_FALSE(cat->section.modified());
}

TEST_F(RemoveDuplicates, APictureThatARecordNamesAgainByTheSaveStays) {
  open({{"One", {"#A", "u*1**d", "u*2*pic.jpg*d"}}});
  std::filesystem::create_directories(root / "image");
  temp.write("image/pic.jpg", "p");
  ASSERT_EQ(removeDuplicates(*cat, "A"), 1);
  cat->section.change([](LineList& l) { l.push_back("w*1*pic.jpg*named again"); });
  ASSERT_TRUE(cat->saveSection(1).ok);
  EXPECT_TRUE(std::filesystem::exists(root / "image/pic.jpg"));

  // Lines dropped unsaved (a reload) take their waiting pictures with them.
  cat->section.change([](LineList& l) { l.push_back("u*3*other.jpg*again"); });
  ASSERT_EQ(removeDuplicates(*cat, "A"), 1);
  ASSERT_EQ(cat->section.picturesToRemove(), (std::vector<std::string>{"other.jpg"}));
  ASSERT_TRUE(cat->loadSection(1).ok);
  EXPECT_TRUE(cat->section.picturesToRemove().empty());
}

TEST_F(RemoveDuplicates, APictureAnotherSectionNamesStaysWhateverTheNumberFreed) {
  // Section 1 frees 2,000 pictures; Section 2 names some of them as a record's picture,
  // one inside a description between stars, and others only as part of a longer name or
  // without the closing star, which is no naming.
  Lines one{"#A"};
  for (int i = 0; i < 2000; ++i) {
    one.push_back("a" + std::to_string(i) + "*1**d");
    one.push_back("a" + std::to_string(i) + "*2*p" + std::to_string(i) + ".jpg*d");
  }
  open({{"One", one},
        {"Two",
         {"#B", "w*1*p7.jpg*", "w*1*p1999.jpg*also", "w*1**text *p42.jpg* in it", "w*1*xp5.jpg*", "w*1*p6.jpg"}}});
  std::filesystem::create_directories(root / "image");
  for (int i = 0; i < 2000; ++i) temp.write("image/p" + std::to_string(i) + ".jpg", "p");

  ASSERT_EQ(removeDuplicates(*cat, "A"), 2000);
  ASSERT_TRUE(cat->saveSection(1).ok);
  for (const int kept : {7, 42, 1999})
    EXPECT_TRUE(std::filesystem::exists(root / ("image/p" + std::to_string(kept) + ".jpg"))) << kept;
  for (const int gone : {0, 5, 6, 8, 1998})
    EXPECT_FALSE(std::filesystem::exists(root / ("image/p" + std::to_string(gone) + ".jpg"))) << gone;
}

}  // namespace
}  // namespace mevro
