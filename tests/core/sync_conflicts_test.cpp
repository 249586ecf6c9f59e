// SPDX-License-Identifier: GPL-3.0-or-later
// The copies Syncthing, Nextcloud and Dropbox put beside a file that two computers changed
// at the same time: recognised by name, traced back to their file, and reported by check.
#include <gtest/gtest.h>

#include "core/exchange/catalogue_check.h"
#include "core/sync/conflict_copies.h"
#include "core/sync/section_merge.h"
#include "support/temp_dir.h"

using namespace mevro;
using mevro::test::TempDir;

// Tests three parts of the sync support. conflictCopyOf recognises the names three sync tools give
// to conflict copies and returns the file each copy belongs to, plus the tool and the time.
// findConflictCopies and checkDataFolder walk a data folder and report those copies.
// mergeSectionLines joins two versions of a Section, with or without their common ancestor, and
// subsectionLikeness scores how alike two Sections are by their headers.
TEST(ConflictCopies, EachToolsNameIsTracedToItsFile) {
  struct Case {
    const char* name;
    const char* original;  // nullptr: no conflict copy
    const char* tool;
    const char* when;
  } cases[] = {
      {"Vkl3.sync-conflict-20261213-151700-ABCDEFG.raz", "Vkl3.raz", "Syncthing", "2026-12-13 15:17:00"},
      {"Label.sync-conflict-20261213-151700-7QX2M4P.son", "Label.son", "Syncthing", "2026-12-13 15:17:00"},
      {"Vkl3 (conflicted copy 2026-12-13 151700).raz", "Vkl3.raz", "Nextcloud", "2026-12-13 15:17:00"},
      {"Vkl3 (conflicted copy anna 2026-12-13 151700).raz", "Vkl3.raz", "Nextcloud", "2026-12-13 15:17:00"},
      {"Vkl3_conflict-20261213-151700.raz", "Vkl3.raz", "Nextcloud", "2026-12-13 15:17:00"},
      {"Vkl3 (Anna's conflicted copy 2026-12-13).raz", "Vkl3.raz", "Dropbox", "2026-12-13"},
      // Brackets and dots of the file's own name stay the file's.
      {"shot (1).v2 (Anna's conflicted copy 2026-12-13).jpg", "shot (1).v2.jpg", "Dropbox", "2026-12-13"},
      {"README.sync-conflict-20261213-151700-ABCDEFG", "README", "Syncthing", "2026-12-13 15:17:00"},
      // Names that only look alike.
      {"Vkl3.raz", nullptr, nullptr, nullptr},
      {"Vkl3 (copy).raz", nullptr, nullptr, nullptr},
      {"Vkl3 (conflicted copy 2026-12-13).raz", nullptr, nullptr, nullptr},
      {"Vkl3.sync-conflict-2026121-151700-ABCDEFG.raz", nullptr, nullptr, nullptr},
      {"Vkl3.sync-conflict-20261213-151700-.raz", nullptr, nullptr, nullptr},
      {".sync-conflict-20261213-151700-ABCDEFG.raz", nullptr, nullptr, nullptr},
      {"Vkl3 (Anna's conflicted copy 13-12-2026).raz", nullptr, nullptr, nullptr},
      {"Vkl3_conflict-20261213.raz", nullptr, nullptr, nullptr},
  };
  // The near misses show the rules: the date and time must be complete where a format has them,
  // the random suffix cannot be empty, a name must stand before the marker, and the date must be
  // in year-first order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto copy = conflictCopyOf(c.name);
    if (!c.original) {
      EXPECT_FALSE(copy) << copy->original;
      continue;
    }
    ASSERT_TRUE(copy);
    // Every field is compared, and the time is date and time, or the date alone where the tool's
    // name format carries no time.
    EXPECT_EQ(*copy, (ConflictCopy{c.name, c.original, c.tool, c.when}));
  }
}

TEST(ConflictCopies, CheckReportsEveryCopyOnceWhereverItLies) {
  TempDir dir;
  dir.write("data/Label.son", " 1\r\nLinks\r\n");
  dir.write("data/Vkl1.raz", "#Subsection - 1\r\n");
  dir.write("data/Vkl1.sync-conflict-20261213-151700-ABCDEFG.raz", "#Subsection - 1\r\n");
  // A copy of a copy: both belong to Vkl1.raz.
  dir.write("data/Vkl1.sync-conflict-20261213-151700-ABCDEFG.sync-conflict-20261214-080000-HIJKLMN.raz", "#X\r\n");
  dir.write("data/image/shot (Anna's conflicted copy 2026-12-13).jpg", "jpeg");
  std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
  const DataFolder folder(dir / "data");
  const auto copies = findConflictCopies(folder);
  // Three copies, including the nested one, which is traced through both markers to Vkl1.raz.
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].original, "Vkl1.raz");
  EXPECT_EQ(copies[1].original, "Vkl1.raz");
  // The nested copy takes the time of its last marker.
  EXPECT_EQ(copies[1].when, "2026-12-14 08:00:00");
  // Paths are relative to the data folder, and the original keeps the subfolder.
  EXPECT_EQ(copies[2], (ConflictCopy{"image/shot (Anna's conflicted copy 2026-12-13).jpg", "image/shot.jpg", "Dropbox",
                                     "2026-12-13"}));
  const CheckReport report = checkDataFolder(folder);
  // The check gives exactly as many problems as there are copies, each in the same wording.
  ASSERT_EQ(report.problems.size(), 3u) << ::testing::PrintToString(report.problems);
  for (const auto& problem : report.problems) EXPECT_NE(problem.find("two computers changed it"), std::string::npos);
}

// Two versions of one Section joined, with the file both sides last had and without.
TEST(SectionMerge, EachSidesChangesSurviveAndNothingIsLostWithoutAnAncestor) {
  const std::string r1 = "http://one.example*One*01.01.2020 10:00:00*";
  const std::string r1a = "http://one.example*One, ours*01.01.2020 10:00:00*";
  const std::string r1b = "http://one.example*One, theirs*01.01.2020 10:00:00*";
  const std::string r2 = "http://two.example*Two*01.01.2020 10:00:00*";
  const std::string r3 = "http://three.example*Three*01.01.2020 10:00:00*";
  // added and removed count records against our side. In the first case r3 and the r1 under "#B
  // (old)" are new to ours, giving 2; with no ancestor nothing counts as removed.
  struct Case {
    const char* what;
    std::optional<Lines> ancestor;
    Lines ours, theirs, merged;
    std::size_t added, removed;
  } cases[] = {
      {"union: every record of both, exact duplicates once",
       std::nullopt,
       {"#A", r1, r2},
       {"#A", r2, r3, "#B (old)", r1},
       {"#A", r1, r2, r3, "#B (old)", r1},
       2,
       0},
      {"a change on one side and an addition on the other",
       Lines{"#A", r1, r2},
       {"#A", r1a, r2},
       {"#A", r1, r2, r3},
       {"#A", r1a, r2, r3},
       1,
       0},
      {"changed on both sides: both kept", Lines{"#A", r1}, {"#A", r1a}, {"#A", r1b}, {"#A", r1a, r1b}, 1, 0},
      {"removed on their side, unchanged on ours", Lines{"#A", r1, r2}, {"#A", r1, r2}, {"#A", r1}, {"#A", r1}, 0, 1},
      {"removed on both sides", Lines{"#A", r1, r2}, {"#A", r1}, {"#A", r1}, {"#A", r1}, 0, 0},
      {"added on both sides: once", Lines{"#A"}, {"#A", r3}, {"#A", r3}, {"#A", r3}, 0, 0},
      {"a Subsection ours removed stays removed",
       Lines{"#A", r1, "#B"},
       {"#A", r1},
       {"#A", r1, "#B"},
       {"#A", r1},
       0,
       0},
      {"... unless theirs added to it",
       Lines{"#A", r1, "#B", r2},
       {"#A", r1},
       {"#A", r1, "#B", r2, r3},
       {"#A", r1, "#B", r3},
       1,
       0},
      {"a Subsection split in two under one name is one",
       Lines{"#A", r1},
       {"#A", r1},
       {"#A", r1, "#C", r2, "#A", r3},
       {"#A", r1, r3, "#C", r2},
       2,
       0},
  };
  // Subsections are matched by header name, so records under a repeated header join the first one.
  // A removal wins only where the other side left that record as the ancestor had it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SectionMerge m = mergeSectionLines(c.ancestor, c.ours, c.theirs);
    EXPECT_EQ(m.lines, c.merged);
    EXPECT_EQ(m.added, c.added);
    EXPECT_EQ(m.removed, c.removed);
  }
  // differingAddresses lists each address whose record both sides changed; the address is the text
  // before the first star.
  EXPECT_EQ(mergeSectionLines(Lines{"#A", r1}, {"#A", r1a}, {"#A", r1b}).differingAddresses,
            std::vector<std::string>{"http://one.example"});
}

TEST(SectionMerge, ACopyIsMatchedByItsSubsectionsNotItsNumber) {
  const Lines work{"#News", "#Mail", "#Tools"};
  const Lines home{"#Kitchen", "#Garden"};
  const Lines copyOfWork{"#News", "#Mail", "#Tools", "#Later"};
  // Only header names count: none shared gives 0, identical lists give 1, and a copy with one
  // extra header scores higher against its source than against an unrelated Section.
  EXPECT_GT(subsectionLikeness(copyOfWork, work), subsectionLikeness(copyOfWork, home));
  EXPECT_DOUBLE_EQ(subsectionLikeness(copyOfWork, home), 0.0);
  EXPECT_DOUBLE_EQ(subsectionLikeness(work, work), 1.0);
}
