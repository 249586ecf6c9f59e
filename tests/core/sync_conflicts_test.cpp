// SPDX-License-Identifier: GPL-3.0-or-later
// The copies Syncthing, Nextcloud and Dropbox put beside a file that two computers changed
// at the same time: recognised by name, traced back to their file, and reported by check.
#include <gtest/gtest.h>

#include "core/exchange/catalogue_check.h"
#include "core/sync/conflict_copies.h"
#include "support/temp_dir.h"

using namespace mevro;
using mevro::test::TempDir;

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto copy = conflictCopyOf(c.name);
    if (!c.original) {
      EXPECT_FALSE(copy) << copy->original;
      continue;
    }
    ASSERT_TRUE(copy);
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
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].original, "Vkl1.raz");
  EXPECT_EQ(copies[1].original, "Vkl1.raz");
  EXPECT_EQ(copies[1].when, "2026-12-14 08:00:00");
  EXPECT_EQ(copies[2], (ConflictCopy{"image/shot (Anna's conflicted copy 2026-12-13).jpg", "image/shot.jpg", "Dropbox",
                                     "2026-12-13"}));
  const CheckReport report = checkDataFolder(folder);
  ASSERT_EQ(report.problems.size(), 3u) << ::testing::PrintToString(report.problems);
  for (const auto& problem : report.problems) EXPECT_NE(problem.find("two computers changed it"), std::string::npos);
}
