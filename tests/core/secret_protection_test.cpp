// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/protection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/editing/record_dialog_ops.h"
#include "core/editing/record_ops.h"
#include "core/editing/subsection_ops.h"
#include "core/secret/cipher.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {
namespace fs = std::filesystem;

class ProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    catalogue.prefs.options = Settings::defaults();
    catalogue.tabs.setCaptions({"One", "Two", "Three"});
  }
  test::TempDir temp{"mevro-protect"};
  fs::path dir = temp.path();
  Catalogue catalogue{DataFolder(dir)};
  KeystreamGenerator generator;
};

// With no section.rin every caption gets a "0". setSecret takes the 1-based Section number, so
// marking Section 2 shows up at index 1 of the flags. Clearing the flags before the second read
// proves that 0, 1, 0 comes back from the file and not from memory.
TEST_F(ProtectionTest, WithoutSectionRinEverySectionIsOpenAndShutdownWritesOneLineEach) {
  readProtectionFile(catalogue, generator);
  EXPECT_EQ(catalogue.tabs.protectionFlags(), (Lines{"0", "0", "0"}));
  catalogue.tabs.setSecret(2, true);
  ASSERT_TRUE(writeProtectionFile(catalogue, generator));
  // Masking with perms::all compares only the read, write and execute bits of owner, group and
  // others, so the set-id and sticky bits do not affect the check.
  EXPECT_EQ(fs::status(dir / "section.rin").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto lines = readLines(dir / "section.rin");
  ASSERT_TRUE(lines);
  // Known answers of the original run time's generator: flags 0, 1, 0 under the key word.
  EXPECT_EQ(temp.read("section.rin"), "t;\r\nE[\r\nek\r\n");

  catalogue.tabs.setProtectionFlags({});
  readProtectionFile(catalogue, generator);
  EXPECT_EQ(catalogue.tabs.protectionFlags(), (Lines{"0", "1", "0"}));
}

// A single Cipher keyed once encrypts the four values in turn, so each value takes the next
// stretch of one keystream, the same way the reader walks the file.
TEST_F(ProtectionTest, BlankLinesAreSkippedAndExtraOrMissingFlagsAreEvenedOut) {
  // The file is one keystream: a blank line between values must not use any of it.
  Cipher c(generator);
  c.setKey("Vorkelmas");
  const std::string a = c.encrypt("1"), b = c.encrypt("0"), d = c.encrypt("1"), e = c.encrypt("1");
  // The nonblank values decrypt to 1, 0, 1, 1. With three captions only the first three are kept,
  // so the fourth is dropped.
  ASSERT_TRUE(writeLinesAtomic(dir / "section.rin", {a, "", "  ", b, d, e}));
  readProtectionFile(catalogue, generator);
  EXPECT_EQ(catalogue.tabs.protectionFlags(), (Lines{"1", "0", "1"}));

  // Trace: a file holding only "1" gives flag 1 for Section 1, and the two missing flags are
  // padded with "0".
  ASSERT_TRUE(writeLinesAtomic(dir / "section.rin", {a}));
  readProtectionFile(catalogue, generator);
  EXPECT_EQ(catalogue.tabs.protectionFlags(), (Lines{"1", "0", "0"}));
}

TEST_F(ProtectionTest, ADamagedFlagIsNeverWrittenAsABlankLine) {
  ASSERT_TRUE(writeLinesAtomic(dir / "section.rin", {"x", "\x01\x02"}));  // decrypt to "" and one stray code
  readProtectionFile(catalogue, generator);
  // However the damaged values decrypt, the flag list is evened out to one entry per caption, and
  // none of the entries reads as secret.
  ASSERT_EQ(catalogue.tabs.protectionFlags().size(), 3u);
  EXPECT_FALSE(catalogue.isSecret(1));
  ASSERT_TRUE(writeProtectionFile(catalogue, generator));
  // A blank line is skipped when the file is read back, as the test above shows. An empty flag
  // written as a blank line would therefore leave fewer flags than Sections.
  EXPECT_EQ(readNonBlankLines(dir / "section.rin")->size(), 3u);
}

TEST_F(ProtectionTest, MarkingLocksAndOnlyTheTablePasswordUnlocks) {
  // Vkl2.raz is Section 2's file. The button tag shows whether the current Section is marked: "OK"
  // while open, "Cancel" once marked.
  ASSERT_TRUE(writeLinesAtomic(dir / "Vkl2.raz", {"#Bank", "http://b*01-01-2020 10:00:00**b"}));
  readProtectionFile(catalogue, generator);
  catalogue.currentSection = 2;
  ASSERT_TRUE(catalogue.loadSection(2));
  EXPECT_EQ(passwordButtonTag(catalogue), "OK");

  EXPECT_TRUE(setCurrentSectionSecret(catalogue, true));
  EXPECT_EQ(catalogue.tabs.protectionFlags()[1], "1");
  EXPECT_EQ(passwordButtonTag(catalogue), "Cancel");
  // A locked section refuses edits: change returns false and the lambda that would clear the lines
  // has no effect.
  EXPECT_FALSE(catalogue.section.change([](LineList& l) { l.clear(); }));

  // Unequal texts keep the lock. Equal texts unlock it, and then both lines read from Vkl2.raz are
  // visible.
  EXPECT_FALSE(unlockCurrentSection(catalogue, "guess", "pw"));
  EXPECT_TRUE(catalogue.section.locked());
  EXPECT_TRUE(unlockCurrentSection(catalogue, "pw", "pw"));
  EXPECT_FALSE(catalogue.section.locked());
  EXPECT_EQ(catalogue.section.size(), 2u);

  // Unmarking does not change the view's lock state either way.
  ASSERT_TRUE(setCurrentSectionSecret(catalogue, true));
  ASSERT_TRUE(setCurrentSectionSecret(catalogue, false));
  EXPECT_TRUE(catalogue.section.locked());
  // The flag reads open again, even though the view stayed locked.
  EXPECT_EQ(catalogue.tabs.protectionFlags()[1], "0");
}

// Section 2 is flagged secret, but Section 1 is the one loaded. A locked Section still appears in
// the transfer targets, marked " (locked)", but completing a transfer into it is refused with the
// locked message and the dialog stays open.
TEST_F(ProtectionTest, ALockedSectionIsNoTargetAndItsSubsectionNamesAreNotRead) {
  const Lines two = {"#Bank", "http://b*01-01-2020 10:00:00**b"};
  ASSERT_TRUE(writeLinesAtomic(dir / "Vkl1.raz", {"#One", "#Other"}));
  ASSERT_TRUE(writeLinesAtomic(dir / "Vkl2.raz", two));
  ASSERT_TRUE(writeLinesAtomic(dir / "Vkl3.raz", {"#Three"}));
  readProtectionFile(catalogue, generator);
  catalogue.tabs.setSecret(2, true);
  ASSERT_TRUE(catalogue.loadSection(1));

  EXPECT_FALSE(isLockedTarget(catalogue, 1));
  EXPECT_TRUE(isLockedTarget(catalogue, 2));
  EXPECT_FALSE(isLockedTarget(catalogue, 3));
  // The source Section 1 is left out of the targets, so only Sections 2 and 3 are offered.
  const TransferStart start = beginSubsectionTransfer(catalogue, 1, TransferMode::Copy);
  ASSERT_EQ(start.targets.size(), 2u);
  EXPECT_EQ(start.targets[0].label, "2. Two (locked)");
  EXPECT_TRUE(start.targets[0].locked);
  EXPECT_EQ(start.targets[1].label, "3. Three");
  EXPECT_FALSE(start.targets[1].locked);
  const TransferOutcome copied = completeSubsectionTransfer(catalogue, start.transfer, 2);
  EXPECT_EQ(copied.result.messages, std::vector<std::string>{lockedMessage(catalogue.prefs.language)});
  EXPECT_FALSE(copied.closeDialog);

  // Vkl2.raz holds "#Bank", yet no subsection names are returned for a locked Section.
  EXPECT_EQ(subsectionNamesOnDisk(catalogue, 2), std::vector<std::string>{});
  EXPECT_EQ(addSubsectionToSectionFile(catalogue, 2, "New").message, lockedMessage(catalogue.prefs.language));
  for (const RecordMode mode : {RecordMode::Add, RecordMode::Copy}) {
    RecordRequest request;
    request.mode = mode;
    request.targetSection = 2;
    request.subsection = "Bank";
    request.address = "http://x.example/";
    EXPECT_EQ(applyRecordDialog(catalogue, request).outcome.message, lockedMessage(catalogue.prefs.language));
  }
  // The file is still exactly `two`, so none of the refused calls above wrote to it.
  EXPECT_EQ(readLines(dir / "Vkl2.raz"), two);

  // The loaded Section is a target only while it is open.
  catalogue.currentSection = 2;
  // Selecting the flagged Section and applying protection locks the loaded view and returns true.
  // The Section is then a locked target until matching texts unlock it.
  EXPECT_TRUE(applySectionProtection(catalogue));
  EXPECT_TRUE(isLockedTarget(catalogue, 2));
  ASSERT_TRUE(unlockCurrentSection(catalogue, "pw", "pw"));
  EXPECT_FALSE(isLockedTarget(catalogue, 2));
}

TEST_F(ProtectionTest, UnlockingReadsTheSelectedSectionButKeepsItsUnsavedLines) {
  ASSERT_TRUE(writeLinesAtomic(dir / "Vkl1.raz", {"#One"}));
  ASSERT_TRUE(writeLinesAtomic(dir / "Vkl3.raz", {"#Three"}));
  readProtectionFile(catalogue, generator);
  catalogue.tabs.setSecret(3, true);
  ASSERT_TRUE(catalogue.loadSection(1));
  // Selecting the protected Section 3 leaves Section 1's lines in memory, locked.
  catalogue.currentSection = 3;
  // Protection locks the view that still holds Section 1's lines. Unlocking then reads Vkl3.raz,
  // which replaces them with Section 3's line.
  EXPECT_TRUE(applySectionProtection(catalogue));
  ASSERT_TRUE(unlockCurrentSection(catalogue, "pw", "pw"));
  EXPECT_EQ(catalogue.section.lines(), (Lines{"#Three"}));

  // A change made just before marking the Section is written as it is marked: nothing
  // else writes a locked Section's lines, so a later Section command cannot lose it.
  ASSERT_TRUE(catalogue.section.change([](LineList& l) { l.push_back("http://new*01-01-2020 10:00:00**n"); }));
  ASSERT_TRUE(setCurrentSectionSecret(catalogue, true));
  EXPECT_FALSE(catalogue.section.modified());
  EXPECT_EQ(readLines(dir / "Vkl3.raz")->size(), 2u);
  ASSERT_TRUE(unlockCurrentSection(catalogue, "pw", "pw"));
  EXPECT_EQ(catalogue.section.size(), 2u);

  // When the change cannot be written the Section is neither marked nor locked.
  catalogue.tabs.setSecret(3, false);
  // A line of more than 200 characters makes the write exceed the 64-byte file size limit set
  // below.
  ASSERT_TRUE(
      catalogue.section.change([](LineList& l) { l.push_back(std::string(200, 'x') + "*01-01-2020 10:00:00**"); }));
  Outcome marked;
  {
    // The limit is held only inside this block, so later writes get normal room again.
    test::FileSizeLimit full(64);
    marked = setCurrentSectionSecret(catalogue, true);
  }
  // A failed write leaves everything as before marking. The flag stays "0", the Section is not
  // locked, and the unsaved third line stays in memory as a modification.
  EXPECT_EQ(marked.message, writeErrorMessage(dir / "Vkl3.raz"));
  EXPECT_EQ(catalogue.tabs.protectionFlags()[2], "0");
  EXPECT_FALSE(catalogue.section.locked());
  EXPECT_TRUE(catalogue.section.modified());
  EXPECT_EQ(catalogue.section.size(), 3u);

  catalogue.currentSection = 1;
  // Section 1 is not flagged, so applying protection returns false and leaves the view unlocked.
  EXPECT_FALSE(applySectionProtection(catalogue));
  EXPECT_FALSE(catalogue.section.locked());
}

}  // namespace
}  // namespace mevro
